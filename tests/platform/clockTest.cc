// The clock, the command line, the one wait and the caller's line's output
// queue, in this process: no terminal is started here, so the wait watches
// only the caller's line.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <ctime>

#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/commandLine.h"
#include "platform/posix/posixShared.h"
#include "platform/waitInput.h"

namespace {

TEST(Clock, TimeOfDayIsTheLocalTime) {
    TimeOfDay day = {};
    clockTimeOfDay(day);
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    EXPECT_GE(day.hundredths, 0);
    EXPECT_LE(day.hundredths, 99);
    int ours = (day.hour * 60 + day.minute) * 60 + day.second;
    int theirs = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    // time() may read a coarser clock that is still in the second before
    // ours, so the two are compared either way round (and over midnight).
    int apart = (theirs - ours + 86400) % 86400;
    if (apart > 43200) apart = 86400 - apart;
    EXPECT_LE(apart, 2) << day.hour << ":" << day.minute << ":" << day.second;
}

TEST(Clock, PausesLastAtLeastTheirTime) {
    int64_t start = clockMicros();
    clockSleepMs(15);
    EXPECT_GE(clockMicros() - start, 15000);

    int64_t deadline = clockMicros() + 12345;
    clockSleepUntil(deadline);
    EXPECT_GE(clockMicros(), deadline);
}

// A pause to a moment counts from no call: time spent before it shortens
// it, and a moment that has passed returns at once. Taken for a length of
// time, a moment of the monotonic clock would be days, and the test would
// not end. (How late a pause ends is the benchmark's pace part.)
TEST(Clock, SleepUntilAimsAtTheMomentItIsGiven) {
    int64_t start = clockMicros();
    int64_t deadline = start + 250000;
    struct timespec busy = {0, 200000000};
    nanosleep(&busy, nullptr);
    clockSleepUntil(deadline);
    EXPECT_GE(clockMicros(), deadline);

    int64_t before = clockMicros();
    clockSleepUntil(before - 1);
    EXPECT_GE(clockMicros(), before);
}

// A pause is one sleep in the one wait, not a series of short looks: a
// hundred 1 ms steps give the processor back about once each. (How late
// such a step wakes is measured by the benchmark's pace part.)
TEST(Clock, EachPauseSleepsOnce) {
    struct rusage before = {}, after = {};
    getrusage(RUSAGE_THREAD, &before);
    int64_t deadline = clockMicros();
    for (int step = 0; step < 100; ++step) {
        deadline += 1000;
        clockSleepUntil(deadline);
    }
    getrusage(RUSAGE_THREAD, &after);
    long wakes = after.ru_nvcsw - before.ru_nvcsw;
    EXPECT_GE(clockMicros(), deadline);
    EXPECT_LE(wakes, 105);
    EXPECT_GE(wakes, 1);
}

TEST(CommandLine, KeepsTheParametersAfterTheProgramName) {
    char program[] = "rangedoor";
    char first[] = "/S";
    char second[] = "x y";
    char* argv[] = {program, first, second, nullptr};
    commandLineSet(3, argv);
    EXPECT_EQ(commandLineCount(), 2);
    EXPECT_EQ(commandLineParameter(1), "/S");
    EXPECT_EQ(commandLineParameter(2), "x y");
    EXPECT_EQ(commandLineParameter(0), "");
    EXPECT_EQ(commandLineParameter(3), "");
}

// A socket pair standing in for the caller's line, opened as the door opens
// it (the line named socket:N, telnet off); peer is the caller's end.
struct WaitForInputTest : ::testing::Test {
    int peer = -1;
    int door = -1;

    void SetUp() override {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        door = pair[0];
        peer = pair[1];
        lineSetNamed("socket:" + std::to_string(door));
        lineSetTelnet(false);
        posixLineHungUp = 0;
        ASSERT_TRUE(lineOpen());
    }

    void TearDown() override {
        lineRelease();
        lineSetNamed("");
        posixLineHungUp = 0;
        lineSetStallLimit(60);
        close(door);
        if (peer >= 0) close(peer);
    }
};

TEST_F(WaitForInputTest, SleepsUntilTheDeadline) {
    int64_t deadline = clockMicros() + 20000;
    waitForInput(deadline);
    EXPECT_GE(clockMicros(), deadline);
    EXPECT_EQ(posixLineHungUp, 0);
}

// The waits below have no deadline: only what they wait for ends them, and
// a wait that missed it would never end.
TEST_F(WaitForInputTest, ReturnsWhenTheCallerSendsAByte) {
    ASSERT_EQ(write(peer, "x", 1), 1);
    waitForInput(-1);
    EXPECT_EQ(posixLineHungUp, 0);
    EXPECT_TRUE(lineByteReady());
}

TEST_F(WaitForInputTest, NotesTheHangUpOfTheLine) {
    close(peer);
    peer = -1;
    waitForInput(-1);
    EXPECT_EQ(posixLineHungUp, 1);
    // Once hung up, every wait returns at once, even a pause of an hour,
    // the number line's too.
    waitForInput(-1);
    clockSleepMs(3600 * 1000);
    clockPauseUntil(clockMicros() + 3600LL * 1000000);
    EXPECT_EQ(posixLineHungUp, 1);
}

// The number line's pause on a quiet line lasts to its moment; a key sent
// meanwhile is there for the look that follows it.
TEST_F(WaitForInputTest, TheLinesPauseLastsToItsMomentAndTheKeyWaitsForTheLook) {
    int64_t deadline = clockMicros() + 30000;
    ASSERT_EQ(write(peer, "k", 1), 1);
    clockPauseUntil(deadline);
    EXPECT_GE(clockMicros(), deadline);
    EXPECT_TRUE(lineByteReady());
    EXPECT_EQ(posixLineHungUp, 0);
}

// A pause takes the caller's bytes in as they come (with the moment they
// came) but only a hang-up ends it early.
TEST_F(WaitForInputTest, APauseTakesTheCallersBytesAndGoesOn) {
    ASSERT_EQ(write(peer, "k", 1), 1);
    int64_t sent = clockMicros();
    int64_t deadline = sent + 30000;
    clockSleepUntil(deadline);
    int64_t ended = clockMicros();
    EXPECT_GE(ended, deadline);
    // Stamped when the pause took it in, not when it is read afterwards.
    clockSleepMs(20);
    ASSERT_TRUE(lineByteReady());
    EXPECT_GE(lineByteArrivedMicros(), sent);
    EXPECT_LE(lineByteArrivedMicros(), ended);
}

// The caller reads nothing while the door writes far more than the line
// and the queue hold: the writes never block past the stall limit, the
// line then counts as hung up for that reason, and what the door writes
// afterwards is dropped at once.
TEST_F(WaitForInputTest, ACallerWhoStopsReadingIsAHangUpAfterTheStallLimit) {
    int small = 4096;
    ASSERT_EQ(setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    lineSetStallLimit(1);
    std::string screen(1000, 'x');
    int64_t start = clockMicros();
    for (int i = 0; i < 200 && !lineCarrierLost(); ++i) {
        lineWrite(reinterpret_cast<const uint8_t*>(screen.data()), static_cast<int>(screen.size()));
    }
    int64_t took = clockMicros() - start;
    EXPECT_TRUE(lineCarrierLost());
    EXPECT_TRUE(lineCallerStoppedReading());
    // No sooner than the limit; how soon after it the door ends is the
    // benchmark's ends part.
    EXPECT_GE(took, 1000000);
    // Dropped at once: under a limit of an hour, a write that waited again
    // would not end.
    lineSetStallLimit(3600);
    lineWrite(reinterpret_cast<const uint8_t*>(screen.data()), static_cast<int>(screen.size()));
    lineDrain();
    EXPECT_TRUE(lineCarrierLost());
}

// A caller who reads slowly is no stall: the queue moves, so the limit
// never runs out however long the whole output takes.
TEST_F(WaitForInputTest, ASlowReaderIsNoStall) {
    int small = 4096;
    ASSERT_EQ(setsockopt(door, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    lineSetStallLimit(1);
    std::string screen(100000, 'y');
    pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // Reads 4 KiB every 100 ms: the whole takes about 2.5 s.
        char sink[4096];
        size_t total = 0;
        while (total < screen.size()) {
            ssize_t n = read(peer, sink, sizeof sink);
            if (n <= 0) _exit(1);
            total += static_cast<size_t>(n);
            usleep(100000);
        }
        _exit(0);
    }
    lineWrite(reinterpret_cast<const uint8_t*>(screen.data()), static_cast<int>(screen.size()));
    lineDrain();
    EXPECT_FALSE(lineCarrierLost());
    EXPECT_FALSE(lineCallerStoppedReading());
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
