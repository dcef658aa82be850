#include "door/io/doorSysop.h"

#include "door/io/doorChat.h"
#include "door/io/doorInput.h"
#include "door/io/doorOutput.h"
#include "door/io/doorShell.h"
#include "door/io/doorSystemInfo.h"
#include "doorFixture.h"

class DoorSysop : public ::testing::Test {
protected:
    void SetUp() override {
        resetRemoteDoor();
        doorState.statusLineOn = true;
        doorState.statusRedraw = true;
        doorState.timeCheckOn = true;
        doorState.timeLimitMargin = 2;
        doorState.programName = "ClayVorantis";
        doorState.nodeNumber = 3;
        doorState.userFirstName = "JANE";
        doorState.userLastName = "DOE";
        doorState.startTime = DoorStartTime{12, 0, 0, 0};
        doorState.statusBackground = 7;
        doorState.timeLimitMinutes = 60;
    }
    std::string statusRow() { return screenRowText(25); }
    // Moves the fake clock to the given minutes and seconds after the start.
    void at(int minutes, int seconds) { fake.nowMicros = (minutes * 60LL + seconds) * 1000000; }
};

TEST_F(DoorSysop, StatusLineLayout) {
    doorState.filterAllow = true;
    doorState.timeLimitMinutes = 12;
    at(10, 0);
    doorUpdateStatus();
    std::string row = statusRow();
    EXPECT_EQ(row.substr(0, 8), "JANE DOE");
    std::string centre = "ClayVorantis - Node 3";
    EXPECT_EQ(row.substr(40 - centre.size() / 2 - 1, centre.size()), centre);
    EXPECT_EQ(row.substr(63, 5), "F-OFF");
    EXPECT_EQ(row.substr(69, 7), "1:60   ");
    at(10, 5);
    doorUpdateStatus();
    EXPECT_EQ(statusRow().substr(69, 7), "1:55   ");
    EXPECT_EQ(localScreen.cells[24][0].attr, 0x70);
    EXPECT_TRUE(localScreen.cursorVisible);
    EXPECT_EQ(fake.lineOutput, "");
}

TEST_F(DoorSysop, StatusLeavesTheWindowCursorAndColoursAsTheyWere) {
    doorState.timeLimitMinutes = 30;
    setLocalForeground(3);
    screenGotoXY(7, 9);
    doorUpdateStatus();
    EXPECT_EQ(screenWhereX(), 7);
    EXPECT_EQ(screenWhereY(), 9);
    EXPECT_EQ(localScreen.attr & 0x0F, 3);
    EXPECT_EQ(localScreen.windowBottom, 24);
}

TEST_F(DoorSysop, TimeLimitEndsTheDoorAtNineMinutesOfTen) {
    doorState.timeLimitMinutes = 10;
    at(8, 59);
    doorUpdateStatus();
    at(9, 0);
    try {
        doorUpdateStatus();
        FAIL() << "the time limit did not end the door";
    } catch (const FakeProgramExit& end) {
        EXPECT_EQ(end.code, 0);
    }
    EXPECT_NE(fake.lineOutput.find("(*** Time limit exceeded ***)\r\n\r\n"), std::string::npos);
    // The message starts where the clock ended, so the screen scrolled.
    EXPECT_NE(fakeScreenText().find("0:60   (**"), std::string::npos);
}

// In a key wait the limit falls due between two drawings of the status
// line (drawn once a second from the wait's start): the clock is drawn
// first, so the message still starts where it ended.
TEST_F(DoorSysop, TimeLimitInAKeyWaitStartsItsMessageWhereTheClockEnded) {
    doorState.timeLimitMinutes = 10;
    fake.nowMicros = 500000;
    fakeLineAt(ms(20 * 60000), 'k');
    try {
        doorGetKey();
        FAIL() << "the time limit did not end the door";
    } catch (const FakeProgramExit& end) {
        EXPECT_EQ(end.code, 0);
    }
    EXPECT_EQ(fake.nowMicros, 9 * 60 * 1000000LL);
    EXPECT_NE(fakeScreenText().find("0:60   (**"), std::string::npos) << fakeScreenText();
}

TEST_F(DoorSysop, ArrowKeysCreditTimeAndNothingReachesTheDoor) {
    doorState.timeLimitMinutes = 10;
    fakeType(std::string("\0H\0H\0Pk", 7));
    EXPECT_EQ(doorGetKey(), 'k');
    EXPECT_EQ(doorState.timeCredit, 2);
    EXPECT_EQ(doorMinutesLeft(), 12);
    // Taking time stops at none left.
    for (int i = 0; i < 7; ++i) doorSysopKey(80);
    EXPECT_EQ(doorMinutesLeft(), 0);
    EXPECT_THROW(doorUpdateStatus(), FakeProgramExit);
}

TEST_F(DoorSysop, WithoutStatusLineTimeNeverRunsOut) {
    doorState.statusLineOn = false;
    doorState.timeLimitMinutes = 1;
    fakeLineAt(ms(3600000), 'k');
    EXPECT_EQ(doorGetKey(), 'k');
    EXPECT_EQ(statusRow().find_first_not_of(' '), std::string::npos);
}

TEST_F(DoorSysop, FilterToggleIsShownOnlyWhenAllowed) {
    doorState.timeLimitMinutes = 60;
    doorUpdateStatus();
    EXPECT_EQ(doorSysopKey(33), 0);
    doorUpdateStatus();
    EXPECT_EQ(statusRow().substr(63, 5), "     ");
    doorState.filterAllow = true;
    doorUpdateStatus();
    EXPECT_EQ(statusRow().substr(63, 5), "F-ON ");
    doorSysopKey(33);
    doorUpdateStatus();
    EXPECT_EQ(statusRow().substr(63, 5), "F-OFF");
}

TEST_F(DoorSysop, ElapsedTimePassesMidnight) {
    doorState.startTime = DoorStartTime{23, 50, 30, 0};
    ElapsedTime elapsed = timeSinceStart(1, 5, 40);
    EXPECT_EQ(elapsed.hours, 1);
    EXPECT_EQ(elapsed.minutes, 15);
    EXPECT_EQ(elapsed.seconds, 10);
}

TEST_F(DoorSysop, HelpBoxIsLocalAndPutsTheScreenBack) {
    doorWrite("before");
    fake.captureScreens = true;
    fakeType("x");
    fake.lineOutput.clear();
    doorSysopHelp();
    EXPECT_EQ(fake.lineOutput, "\r\nSysop using system, please stand-by....\r\n");
    ASSERT_EQ(fake.screensAtKeyReads.size(), 1u);
    const std::string& box = fake.screensAtKeyReads[0];
    EXPECT_NE(box.find(std::string(21, ' ') + "- - - Ruzo Vuzezu Help - - -"), std::string::npos);
    EXPECT_NE(box.find(std::string(24, ' ') + "ALT-F  Toggle Filter"), std::string::npos);
    EXPECT_NE(box.find(std::string(23, ' ') + "- Any key to continue -"), std::string::npos);
    // Rows and cursor come back as they were, the caller's stand-by line
    // included since it was written before the save.
    EXPECT_EQ(screenWhereY(), 3);
    EXPECT_EQ(screenRowText(1).substr(0, 6), "before");
}

TEST_F(DoorSysop, SystemInfoShowsWhatTheDoorKnows) {
    doorState.baudRate = 38400;
    doorState.timeLimitMinutes = 30;
    doorState.timeCredit = -4;
    doorState.accessLevel = 255;
    fake.captureScreens = true;
    fakeKeyAt(ms(1000), 'x');
    doorSystemInfo();
    EXPECT_EQ(fake.lineOutput, "\r\nSysop using system, please stand-by....\r\n");
    ASSERT_EQ(fake.screensAtKeyReads.size(), 1u);
    const std::string& info = fake.screensAtKeyReads[0];
    for (const char* line : {"- Current system information -", "    Baud rate: 38400", "        Local: FALSE",
                             "    Time left: 30", "         User: JANE DOE", " Access level: 255",
                             "  Time-credit: -4", "    Time-left: 26", "  Node number: 3",
                             "  - - - Hit any key - - - "}) {
        EXPECT_NE(info.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(fakeScreenText().find("Current system information"), std::string::npos);
}

TEST_F(DoorSysop, ShellRunsTheNamedInterpreterAndReleasesTheLine) {
    doorState.fossilActive = true;
    fake.environment["COMSPEC"] = "/bin/dash";
    doorDosShell();
    ASSERT_EQ(fake.shellRuns.size(), 1u);
    EXPECT_EQ(fake.shellRuns[0], "/bin/dash");
    EXPECT_TRUE(doorState.fossilActive);
    EXPECT_TRUE(fake.lineOpened);
    fake.environment.clear();
    fake.environment["SHELL"] = "/bin/zsh";
    doorDosShell();
    EXPECT_EQ(fake.shellRuns[1], "/bin/zsh");
    fake.environment.clear();
    doorDosShell();
    EXPECT_EQ(fake.shellRuns[2], "/bin/sh");
}

// The caller's bytes of a whole chat: the opening, each side's typing in
// its colour, and at the ESC of either side the normal colour at once: the
// ESC is neither echoed nor given a colour of its own.
TEST_F(DoorSysop, ChatColoursBySourceAndEndsOnEscape) {
    const std::string opening = "\r\n\x1b[1;31mChat mode enabled. ESC exits.\r\n\x1b[1;34m";
    for (bool callerEnds : {true, false}) {
        SCOPED_TRACE(callerEnds ? "the caller's ESC" : "the sysop's ESC");
        SetUp();
        doorState.normalForeground = 7;
        fakeType("hi");
        fakeLineAt(ms(5000), 'y');
        if (callerEnds) {
            fakeLineAt(ms(6000), 27);
        } else {
            fakeKeyAt(ms(6000), 27);
        }
        fake.lineOutput.clear();
        doorChat();
        EXPECT_EQ(fake.lineOutput, opening + "hi\x1b[1;33my\x1b[0;37m");
        // Nothing of the ESC on the local screen either.
        EXPECT_EQ(screenRowText(screenWhereY()).substr(0, 4), "hiy ");
    }
}

TEST_F(DoorSysop, ChatMovesTheUnfinishedWordToTheNextLine) {
    doorState.ansiColors = false;
    fakeType(std::string(59, 'a') + " " + std::string(20, 'w') + "\x1b");
    doorChat();
    // The blank stood at column 60; the word passed column 75 and was
    // erased there and written again on the next line.
    int row = screenWhereY();
    EXPECT_EQ(screenRowText(row - 1).substr(0, 60), std::string(59, 'a') + " ");
    EXPECT_EQ(screenRowText(row - 1).substr(60, 20), std::string(20, ' '));
    EXPECT_EQ(screenRowText(row).substr(0, 4), "wwww");
}

TEST_F(DoorSysop, ChatBreaksALineWithoutBlanks) {
    doorState.ansiColors = false;
    fakeType(std::string(80, 'z') + "\x1b");
    doorChat();
    int row = screenWhereY();
    EXPECT_EQ(screenRowText(row - 1).substr(0, 75), std::string(75, 'z'));
    EXPECT_EQ(screenRowText(row).substr(0, 5), "zzzzz");
}

TEST_F(DoorSysop, HangUpDuringALocalScreenEndsTheDoorAtOnce) {
    fake.hangupMicros = ms(2000);
    fakeKeyAt(ms(600000), 'x');
    EXPECT_THROW(doorSystemInfo(), FakeProgramExit);
    EXPECT_LT(fake.nowMicros, ms(3000));
}

// The caller types while the help box waits for the sysop's key: the door
// sleeps on (no spin) and the caller's key is kept for the game.
TEST_F(DoorSysop, ACallersKeyDuringALocalScreenWaitsForTheGame) {
    fakeLineAt(ms(10), 'c');
    fakeKeyAt(secs(60), 'x');
    doorSysopHelp();
    EXPECT_GE(fake.nowMicros, secs(60));
    EXPECT_LE(fake.wakeUps, 5);
    EXPECT_EQ(doorGetKey(), 'c');
}

TEST_F(DoorSysop, AnExtendedKeyAtTheHelpBoxIsTakenWhole) {
    fakeType(std::string("\0;", 2));
    fakeLineAt(ms(100), 'k');
    doorSysopHelp();
    EXPECT_EQ(doorGetKey(), 'k');
}

TEST_F(DoorSysop, ChatSurvivesAFloodOfBrokenBytes) {
    std::string flood;
    uint32_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        uint8_t byte = static_cast<uint8_t>(state >> 16);
        flood += static_cast<char>(byte == 27 ? 'x' : byte);
    }
    fakeLineSend(flood + "\x1b[\x1b[9\x1b");
    fakeLineAt(ms(600000), 'q');
    doorChat();
    EXPECT_GE(screenWhereX(), 1);
    EXPECT_LE(screenWhereX(), 80);
    EXPECT_LE(screenWhereY(), 24);
    EXPECT_EQ(doorState.normalForeground, 0);
}

struct DayStepCase {
    const char* name;
    int64_t stepAtMicros;
    int64_t stepByMicros;
};

// The caller's time runs on the monotonic clock: a 30-minute caller who
// starts at 01:59:48 on the night the clocks go forward (the time of day
// jumps an hour 12 seconds in), or across an NTP step either way, still gets
// 29 whole minutes, no more and no less, and the status line counts down
// evenly through the step.
TEST_F(DoorSysop, ATimeOfDayThatJumpsChangesNoTimeLimit) {
    const DayStepCase cases[] = {
        {"spring forward", secs(12), secs(3600)},
        {"clocks go back", secs(12), -secs(3600)},
        {"NTP step forward", secs(300), secs(600)},
        {"NTP step back", secs(300), -secs(90)},
    };
    for (const DayStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fake.dayStart = TimeOfDay{1, 59, 48, 0};
        doorState.startTime = DoorStartTime{1, 59, 48, 0};
        doorState.startMicros = 0;
        doorState.timeLimitMinutes = 30;
        fake.daySteps.push_back(FakeDayStep{c.stepAtMicros, c.stepByMicros});
        at(0, 20);
        doorUpdateStatus();
        EXPECT_EQ(statusRow().substr(69, 7), "29:40  ");
        // The caller's key comes long after the limit: the wait ends the door
        // at 29 minutes.
        fakeLineAt(secs(45 * 60), 'k');
        try {
            doorGetKey();
            FAIL() << "the time limit did not end the door";
        } catch (const FakeProgramExit& end) {
            EXPECT_EQ(end.code, 0);
        }
        EXPECT_GE(fake.nowMicros, secs(29 * 60));
        EXPECT_LE(fake.nowMicros, secs(29 * 60 + 1));
        EXPECT_NE(fake.lineOutput.find("(*** Time limit exceeded ***)"), std::string::npos);
    }
}
