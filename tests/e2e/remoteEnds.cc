// The door's ends that the caller causes: hanging up (the host closes its end
// of the line, or the door gets SIGHUP) at a prompt or while a round's line
// is drawn, and a time limit that has run out.
#include <signal.h>

#include <ostream>
#include <string>

#include "tests/e2e/remoteFixture.h"

namespace {

using namespace remote;

enum class HangUp { close, sigHup };

struct HangUpCase {
    const char* name;
    RemoteLine line;
    HangUp how;
    bool midRound;  // while round 1's line is drawn, else at the welcome's prompt
};

void PrintTo(const HangUpCase& c, std::ostream* out) { *out << c.name; }

struct RemoteHangUp : RemoteFixture, ::testing::WithParamInterface<HangUpCase> {};

TEST_P(RemoteHangUp, EndsInOrderAtTheNextKeyWait) {
    const HangUpCase& c = GetParam();
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith", "1", "45"));
    ASSERT_TRUE(start(c.line));

    if (c.midRound) {
        ASSERT_TRUE(press("welcomes you to", "any key to continue", " ", "simulation")) << callerScreen();
        ASSERT_TRUE(press("simulation", "any key to continue", " ", "scoring goes")) << callerScreen();
        ASSERT_TRUE(press("scoring goes", "any key to continue", " ", "Rankings")) << callerScreen();
        ASSERT_TRUE(press("Rankings", "Hit any key", " ", "What level")) << callerScreen();
        ASSERT_TRUE(press("What level", "-->", "21\r", " Round: 1")) << callerScreen();
        ASSERT_TRUE(press(" Round: 1", "Hit any key", " ", "Get ready...")) << callerScreen();
        // The first character of the line has arrived.
        ASSERT_TRUE(hostWaitBytes(door, door.caller, "Pull!\r\n\x1b[13;1f \r\n-", stepMs)) << callerScreen();
    } else {
        ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
        hostPump(door, 100);
    }

    size_t sentBefore = door.caller.bytes.size();
    long long hungUpAt = hostNowMs();
    if (c.how == HangUp::sigHup)
        kill(door.proc.pid, SIGHUP);
    else
        hostHangUp(door);
    EXPECT_EQ(hostWaitExit(door, exitMs), 0) << callerScreen();
    long long tookMs = hostNowMs() - hungUpAt;
    RecordProperty("hangUpToExitMs", int(tookMs));

    // A caller still connected (SIGHUP) gets nothing more once the door
    // knows: the line has gone for the door.
    if (c.how == HangUp::sigHup) {
        if (c.midRound) {
            EXPECT_EQ(door.caller.bytes.find(" Round: 2", sentBefore), std::string::npos);
        } else {
            EXPECT_EQ(door.caller.bytes.size(), sentBefore);
        }
    }
    EXPECT_EQ(door.caller.bytes.find("Carrier Dropped"), std::string::npos);
    if (c.line != RemoteLine::hostPty) {
        // The sysop's screen was drawn all along, also when its terminal is
        // the door's standard input and output (the line on descriptor 5).
        EXPECT_TRUE(hostScreenRowOf(door.sysop, c.midRound ? "Hit any key" : "welcomes you to")) << callerScreen();
        EXPECT_TRUE(hostScreenRowOf(door.sysop, "Carrier Dropped, returning to BBS.")) << callerScreen();
        // In a round, the loss is noticed when the door next waits for a
        // key: at the next round's prompt.
        if (c.midRound) {
            EXPECT_TRUE(hostScreenRowOf(door.sysop, " Round: 2")) << callerScreen();
        }
        termios after;
        ASSERT_TRUE(hostModes(door.proc.sysop.slaveFd, after));
        EXPECT_TRUE(hostSameModes(door.proc.sysop.modesBefore, after));
    }
    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Callers, RemoteHangUp,
    ::testing::Values(HangUpCase{"SocketClosedAtPrompt", RemoteLine::socketOnStdio, HangUp::close, false},
                      HangUpCase{"SocketOnFd5ClosedAtPrompt", RemoteLine::socketOnFd5, HangUp::close, false},
                      HangUpCase{"PtyClosedAtPrompt", RemoteLine::hostPty, HangUp::close, false},
                      HangUpCase{"SigHupAtPrompt", RemoteLine::socketOnStdio, HangUp::sigHup, false},
                      HangUpCase{"SocketClosedMidRound", RemoteLine::socketOnStdio, HangUp::close, true},
                      HangUpCase{"PtyClosedMidRound", RemoteLine::hostPty, HangUp::close, true},
                      HangUpCase{"SigHupMidRound", RemoteLine::socketOnStdio, HangUp::sigHup, true}),
    [](const ::testing::TestParamInfo<HangUpCase>& info) { return std::string(info.param.name); });

// The time limit is enforced by the status update of the first key wait: at
// the welcome's prompt, once the caller's key is taken.
struct TimeLimitCase {
    const char* name;
    const char* minutes;  // DORINFO line 12
    bool ends;            // fewer than the margin of 2 minutes left at once
    const char* clock;    // the status line's minutes
};

void PrintTo(const TimeLimitCase& c, std::ostream* out) { *out << c.name; }

struct RemoteTimeLimit : RemoteFixture, ::testing::WithParamInterface<TimeLimitCase> {};

TEST_P(RemoteTimeLimit, FirstStatusUpdateChecksTheLimit) {
    const TimeLimitCase& c = GetParam();
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith", "1", c.minutes));
    ASSERT_TRUE(start(RemoteLine::socketOnStdio));
    ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
    hostPump(door, 100);
    const std::string exceeded = "(*** Time limit exceeded ***)";
    hostSend(door, " ");
    ASSERT_TRUE(waitFor(door.sysop, "ClayVorantis - Node 1")) << callerScreen();
    // The status row; a message written when time is up starts where the
    // clock ended and scrolls it up.
    std::string clock = hostScreenRow(door.sysop, hostScreenRowOf(door.sysop, "ClayVorantis - Node 1")) + std::string(80, ' ');
    clock = clock.substr(69, 10);
    EXPECT_EQ(clock.substr(0, clock.find(':') + 1), std::string(c.clock) + ":") << clock;
    if (c.ends) {
        EXPECT_EQ(hostWaitExit(door, exitMs), 0) << callerScreen();
        const std::string& bytes = door.caller.bytes;
        EXPECT_EQ(bytes.substr(bytes.size() - exceeded.size() - 4), exceeded + "\r\n\r\n");
        EXPECT_TRUE(hostScreenRowOf(door.caller, exceeded)) << callerScreen();
        // Locally the message starts where the clock ended, at the status
        // row's end, and runs on into the next row.
        std::string flat;
        for (int row = 1; row <= door.sysop.rows; ++row)
            flat += (hostScreenRow(door.sysop, row) + std::string(80, ' ')).substr(0, 80);
        size_t clockAt = flat.find("ClayVorantis - Node 1" + std::string(19, ' ') + "0:");
        ASSERT_NE(clockAt, std::string::npos) << flat;
        size_t clockEnd = clockAt + 42;
        while (clockEnd < flat.size() && flat[clockEnd] >= '0' && flat[clockEnd] <= '9') ++clockEnd;
        EXPECT_EQ(flat.substr(clockEnd, 3 + exceeded.size()), "   " + exceeded) << flat;
        termios after;
        ASSERT_TRUE(hostModes(door.proc.sysop.slaveFd, after));
        EXPECT_TRUE(hostSameModes(door.proc.sysop.modesBefore, after));
    } else {
        EXPECT_TRUE(waitFor(door.caller, "simulation", "any key to continue")) << callerScreen();
        hostPump(door, 200);
        EXPECT_FALSE(door.proc.exited);
        EXPECT_EQ(door.caller.bytes.find(exceeded), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, RemoteTimeLimit,
                         ::testing::Values(TimeLimitCase{"OneMinuteEndsAtOnce", "1", true, "0"},
                                           TimeLimitCase{"TwoMinutesGoOn", "2", false, "1"}),
                         [](const ::testing::TestParamInfo<TimeLimitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
