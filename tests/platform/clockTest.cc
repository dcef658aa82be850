// The clock, the command line and the blocking wait, in this process: no
// terminal is started here, so the wait watches only the caller's line.
#include <sys/prctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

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

// A pause to a moment counts from no call: time spent before it shortens it,
// and a moment that has passed returns at once.
TEST(Clock, SleepUntilAimsAtTheMomentItIsGiven) {
    int64_t start = clockMicros();
    int64_t deadline = start + 250000;
    struct timespec busy = {0, 200000000};
    nanosleep(&busy, nullptr);
    clockSleepUntil(deadline);
    int64_t end = clockMicros();
    EXPECT_GE(end, deadline);
    // Counted from the call it would end 450 ms after the start.
    EXPECT_LT(end - start, 400000);

    int64_t before = clockMicros();
    clockSleepUntil(before - 1000000);
    EXPECT_LT(clockMicros() - before, 100000);
}

// A pause ends when it is due: the least late of a hundred 1 ms steps is
// late by the system's wake-up time only (tens of microseconds; the door sets
// the timer slack as here). A machine under load makes some steps late, but
// not every one; a pause that oversleeps does.
TEST(Clock, SleepUntilDoesNotOversleep) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    int64_t deadline = clockMicros();
    int64_t leastLate = INT64_MAX;
    for (int step = 0; step < 100; ++step) {
        deadline += 1000;
        clockSleepUntil(deadline);
        int64_t late = clockMicros() - deadline;
        if (late < leastLate) leastLate = late;
    }
    EXPECT_LT(leastLate, 200) << "microseconds";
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

// A pipe standing in for the caller's line.
struct WaitForInputTest : ::testing::Test {
    int line[2] = {-1, -1};

    void SetUp() override {
        ASSERT_EQ(pipe(line), 0);
        posixLineFd = line[0];
        posixLineHungUp = 0;
    }

    void TearDown() override {
        posixLineFd = -1;
        posixLineHungUp = 0;
        close(line[0]);
        if (line[1] >= 0) close(line[1]);
    }
};

TEST_F(WaitForInputTest, SleepsUntilTheDeadline) {
    int64_t deadline = clockMicros() + 20000;
    waitForInput(deadline);
    EXPECT_GE(clockMicros(), deadline);
    EXPECT_EQ(posixLineHungUp, 0);
}

TEST_F(WaitForInputTest, ReturnsWhenTheCallerSendsAByte) {
    ASSERT_EQ(write(line[1], "x", 1), 1);
    int64_t deadline = clockMicros() + 5000000;
    waitForInput(deadline);
    EXPECT_LT(clockMicros(), deadline);
    EXPECT_EQ(posixLineHungUp, 0);
}

TEST_F(WaitForInputTest, NotesTheHangUpOfTheLine) {
    close(line[1]);
    line[1] = -1;
    int64_t deadline = clockMicros() + 5000000;
    waitForInput(deadline);
    EXPECT_LT(clockMicros(), deadline);
    EXPECT_EQ(posixLineHungUp, 1);
    // Once hung up, every wait returns at once.
    waitForInput(-1);
}

}  // namespace
