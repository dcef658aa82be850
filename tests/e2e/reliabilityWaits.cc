// What used to hold a node in the door's own waits, on the real binary: a
// caller who stops reading while the door writes, SIGTERM wherever the door
// waits (a prompt, the number line, a write the line will not take, the
// rankings lock), and the last bytes of a door that ends on a host that
// stops reading the moment it sees the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"

namespace {

const std::vector<RankLine> ranksBefore = {{9000, "Ada Lovelace", "Novice"}};

// A door folder for one caller on node 1, with more control-file lines.
std::string folder(const std::string& moreControl = "", const std::string& minutes = "") {
    std::string dir = hostTempDir();
    writeControlFile(dir);
    writeDorinfo(dir, "1", "WAIT", "TESTER");
    if (!moreControl.empty()) hostWriteFile(dir, "CLAYV.CTL", hostReadFile(dir, "CLAYV.CTL") + moreControl);
    if (!minutes.empty()) {
        // The last line of DORINFO1.DEF is the caller's minutes.
        std::string drop = hostReadFile(dir, "DORINFO1.DEF");
        size_t last = drop.rfind("\r\n", drop.size() - 3);
        hostWriteFile(dir, "DORINFO1.DEF", drop.substr(0, last + 2) + minutes + "\r\n");
    }
    hostWriteFile(dir, "RANKS.CLV", rankFileText(ranksBefore));
    return dir;
}

// What waits for the caller in the kernel, unread: it stops growing once the
// door can hand the line nothing more.
int unreadByCaller(const DoorRun& run) {
    int unread = 0;
    ioctl(run.proc.caller.fd, FIONREAD, &unread);
    return unread;
}

// The caller types bytes and reads nothing, until the door ends, all is
// sent, ms milliseconds pass or (unless typeOn) the line is full. Returns
// the last moment the line took more of the door's output (when the bytes
// unread by the caller last grew).
int64_t typeWithoutReading(DoorRun& run, const std::string& bytes, int ms, bool typeOn = false) {
    size_t sent = 0;
    int64_t start = hostNowUs();
    int64_t lastGrowth = start;
    int unread = unreadByCaller(run);
    while (sent < bytes.size() && hostNowUs() < start + ms * 1000LL && !run.proc.exited) {
        ssize_t n = send(run.proc.caller.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == ENOTSOCK) n = write(run.proc.caller.fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) sent += static_cast<size_t>(n);
        if (n <= 0) {
            struct pollfd room = {run.proc.caller.fd, POLLOUT, 0};
            poll(&room, 1, 5);
            hostReap(run.proc, false);
        }
        int now = unreadByCaller(run);
        if (now > unread) lastGrowth = hostNowUs();
        unread = now;
        // The line is full: the door has handed it nothing for half a second.
        if (unread > 0 && hostNowUs() - lastGrowth > 500000 && !typeOn) break;
    }
    return lastGrowth;
}

// Waits until the door's output stops coming (the line holds what it can)
// while the caller still reads nothing; returns when it last came.
int64_t waitUntilTheLineIsFull(DoorRun& run) {
    int before = unreadByCaller(run);
    int64_t lastGrowth = hostNowUs();
    for (int i = 0; i < 100 && !run.proc.exited; ++i) {
        usleep(50000);
        hostReap(run.proc, false);
        int now = unreadByCaller(run);
        if (now > before) lastGrowth = hostNowUs();
        if (now == before && now > 0 && hostNowUs() - lastGrowth > 300000) break;
        before = now;
    }
    return lastGrowth;
}

// Waits up to ms for the door's end without reading the caller's line;
// the exit code, -1 when it had not ended (it is then killed).
int exitWithoutReading(DoorRun& run, int ms) {
    int64_t giveUp = hostNowUs() + ms * 1000LL;
    while (!run.proc.exited && hostNowUs() < giveUp) {
        hostReap(run.proc, false);
        if (!run.proc.exited) usleep(1000);
    }
    return run.proc.exited ? run.proc.exitCode : runWaitExit(run, 0);
}

// The caller's level prompt ("-->"), with the intro answered.
bool reachLevelPrompt(DoorRun& run) {
    PlayState state;
    PlayPlan plan;
    plan.stopAtPrompt = 4;
    return playOn(run, state, plan, 30000) && !run.proc.exited;
}

// Keys that the level prompt echoes for ever: a letter and the backspace
// that takes it back, so the line never reaches its length and stops echoing.
std::string echoedForEver(size_t bytes) {
    std::string keys;
    while (keys.size() < bytes) keys += "a\b";
    return keys;
}

// A caller who types on (each key echoed) but reads nothing: with STALL 2
// the door ends as at a hang-up once the line has taken nothing for two
// seconds, logging why; the node's socket goes and RANKS.CLV is as it was.
TEST(ReliabilityWaits, ACallerWhoStopsReadingIsAHangUpAfterTheStallLimit) {
    std::string dir = folder("STALL 2\r\n");
    DoorRun run;
    DoorOptions options;
    options.line = CallerLineKind::socket;
    options.sysopTerminal = false;
    ASSERT_TRUE(runStart(run, dir, options));
    ASSERT_TRUE(reachLevelPrompt(run));
    int64_t lastTaken = typeWithoutReading(run, echoedForEver(1500000), 20000, true);
    if (!run.proc.exited) lastTaken = std::max(lastTaken, waitUntilTheLineIsFull(run));
    EXPECT_EQ(exitWithoutReading(run, 6000), 0);
    // Within the stall limit and a second of the last byte the line took.
    EXPECT_LT(run.proc.exitedUs - lastTaken, 3000000);
    std::string log = hostReadFile(dir, "CLAYV.LOG");
    EXPECT_NE(log.find("end: caller stopped reading, exit code 0"), std::string::npos) << log;
    EXPECT_FALSE(hostFileExists(dir, "nodes/1.sock"));
    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), rankFileText(ranksBefore));
    hostClose(run.proc);
    hostRemoveTree(dir);
}

struct TerminateCase {
    const char* name;
    CallerLineKind line;
    // Brings the door to the wait; false when it could not.
    bool (*reach)(DoorRun& run);
};

bool atFirstPrompt(DoorRun& run) { return runWaitText(run, "any key", 0, 15000) != std::string::npos; }

bool onTheNumberLine(DoorRun& run) {
    if (!reachLevelPrompt(run)) return false;
    size_t from = run.proc.caller.bytes.size();
    runSend(run, "1\r");
    from = runWaitText(run, "Hit any key", from, 15000);
    if (from == std::string::npos) return false;
    runPump(run, 100);
    runSend(run, "k");
    size_t pull = runWaitText(run, "Pull!", from, 15000);
    if (pull == std::string::npos) return false;
    // The line has begun (level 1 draws a character every 42 ms).
    return runWaitText(run, "-", pull, 3000) != std::string::npos;
}

// Each key echoed while the caller reads nothing: the door ends up in a
// write the line will not take.
bool inAFullWrite(DoorRun& run) {
    if (!reachLevelPrompt(run)) return false;
    typeWithoutReading(run, echoedForEver(1500000), 20000);
    waitUntilTheLineIsFull(run);
    return !run.proc.exited;
}

// The same caller, reading nothing, asking for a telnet option again and
// again (IAC DO TERMINAL-TYPE): whatever the door answers, SIGTERM ends it.
bool askingForAnOptionWithoutReading(DoorRun& run) {
    if (!atFirstPrompt(run)) return false;
    std::string asks;
    for (int i = 0; i < 300000; ++i) asks += "\xff\xfd\x18";
    typeWithoutReading(run, asks, 15000);
    waitUntilTheLineIsFull(run);
    return !run.proc.exited;
}

// SIGTERM ends the door through its ordinary end wherever it waits: exit
// code 143, the end line in the log, the node's socket gone, RANKS.CLV as it
// was, within a second.
TEST(ReliabilityWaits, SigtermEndsTheDoorInOrderWhereverItWaits) {
    const TerminateCase cases[] = {
        {"at a prompt", CallerLineKind::pty, atFirstPrompt},
        {"on the number line", CallerLineKind::pty, onTheNumberLine},
        {"in a full write", CallerLineKind::socket, inAFullWrite},
        {"a telnet caller asking and never reading", CallerLineKind::socket, askingForAnOptionWithoutReading},
    };
    for (const TerminateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = folder("STALL 0\r\n");
        DoorRun run;
        DoorOptions options;
        options.line = c.line;
        options.sysopTerminal = false;
        if (c.line == CallerLineKind::socket) options.env = {"CLAYV_LINE=socket:0"};
        ASSERT_TRUE(runStart(run, dir, options));
        ASSERT_TRUE(c.reach(run));
        int64_t sent = hostNowUs();
        hostSignal(run.proc, SIGTERM);
        // The host still reads nothing: a door that needs the caller to
        // read before it hears the signal never ends.
        EXPECT_EQ(exitWithoutReading(run, 5000), 143);
        EXPECT_LT(run.proc.exitedUs - sent, 1000000);
        std::string log = hostReadFile(dir, "CLAYV.LOG");
        EXPECT_NE(log.find("end: signal 15 (SIGTERM), exit code 143"), std::string::npos) << log;
        EXPECT_FALSE(hostFileExists(dir, "nodes/1.sock"));
        EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), rankFileText(ranksBefore));
        hostClose(run.proc);
        hostRemoveTree(dir);
    }
}

// Another node holds the rankings lock: the door waiting for it (here the
// bulletin command) still ends at once on SIGTERM and writes nothing.
TEST(ReliabilityWaits, SigtermEndsTheWaitForTheRankingsLock) {
    std::string dir = folder();
    int lockFd = open((dir + "/RANKS.CLV.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lockFd, 0);
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(lockFd, F_SETLK, &whole), 0);
    HostDoor door;
    ASSERT_TRUE(hostStart(door, hostHeadless({RANGEDOOR_PATH, "/BULLETIN"}, dir, HostLine::none)));
    hostPump(door, 500);
    ASSERT_FALSE(door.exited);
    int64_t sent = hostNowUs();
    hostSignal(door, SIGTERM);
    EXPECT_EQ(hostWaitExit(door, 5000), 143);
    EXPECT_LT(hostNowUs() - sent, 1000000);
    EXPECT_FALSE(hostFileExists(dir, "RANKS.ASC"));
    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), rankFileText(ranksBefore));
    close(lockFd);
    hostClose(door);
    hostRemoveTree(dir);
}

// A host that reads the caller's line every 100 ms and stops the moment it
// sees the door's end, as WWIV does on a pseudo-terminal: the door's last message, written
// just before it ends (a one-minute caller is out of time at the first key
// wait), still reaches it whole.
TEST(ReliabilityWaits, TheLastBytesReachAHostThatStopsReadingAtTheEnd) {
    for (CallerLineKind line : {CallerLineKind::pty, CallerLineKind::socket}) {
        SCOPED_TRACE(line == CallerLineKind::pty ? "pty" : "socket");
        std::string dir = folder("", "1");
        DoorRun run;
        DoorOptions options;
        options.line = line;
        options.sysopTerminal = false;
        ASSERT_TRUE(runStart(run, dir, options));
        std::string seen;
        int64_t giveUp = hostNowUs() + 15000000;
        for (;;) {
            // A host busy with its own work between reads, which looks for
            // the door's end before it reads.
            usleep(100000);
            hostReap(run.proc, false);
            if (run.proc.exited || hostNowUs() > giveUp) break;
            char buffer[4096];
            ssize_t n = 0;
            while ((n = read(run.proc.caller.fd, buffer, sizeof buffer)) > 0) seen.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_TRUE(run.proc.exited);
        EXPECT_EQ(run.proc.exitCode, 0);
        EXPECT_NE(seen.find("(*** Time limit exceeded ***)\r\n\r\n"), std::string::npos) << seen;
        hostClose(run.proc);
        hostRemoveTree(dir);
    }
}

}  // namespace
