/*
 * Feeds control file texts to doorReadControlFile through the fake platform's file store and
 * checks what the reader leaves in the global doorState and on the local screen. SetUp clears both
 * the platform and the state before each test; a test then stores a text, has it read and inspects
 * the globals. Bad or missing files make the reader leave through a program exit, which the tests
 * catch so that they can go on to check the exit code, the message and the bell count.
 */
#include "codec/controlFile.h"
#include "door/startup/doorControlFile.h"
#include "door/state/doorExitCodes.h"
#include "doorFixture.h"


// Neither helper resets doorState, so a test that reads several texts must allow for values left
// by its earlier reads.
class ControlFile : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        doorState = DoorState{};
    }
    void read(const std::string& contents) {
        fakeSetFile("CLAYV.CTL", contents);
        doorReadControlFile("CLAYV.CTL");
    }
    // Reads a file that must end the program; returns the exit code.
    int readFailing(const std::string& contents) {
        fakeSetFile("CLAYV.CTL", contents);
        return exitCodeOf([] { doorReadControlFile("CLAYV.CTL"); });
    }
};

// Comments, empty lines and lines of spaces are passed over without an error. After the read both
// remap tables map a colour to itself, as 9 to 9 and 5 to 5 show.
TEST_F(ControlFile, EmptyOrCommentOnlyFileKeepsTheDefaults) {
    read("; a comment\r\n\r\n   \r\n");
    const DoorState& d = doorState;
    EXPECT_EQ(d.sysopFirstName, "ORVEL");
    EXPECT_EQ(d.sysopLastName, "VARNE");
    EXPECT_EQ(d.bbsName, "The Not-Yet-Named bbs");
    EXPECT_EQ(d.bbsType, 1);
    EXPECT_EQ(d.comPort, 1);
    EXPECT_TRUE(d.colorMonitor);
    EXPECT_TRUE(d.statusLineOn);
    EXPECT_EQ(d.textForeground, 7);
    EXPECT_EQ(d.statusBackground, 7);
    EXPECT_EQ(d.foregroundRemap[9], 9);
    EXPECT_EQ(d.backgroundRemap[5], 5);
}

TEST_F(ControlFile, KeywordsAndValues) {
    read("bbstype wildcat\r\nBBSNAME My Own Board\r\nSYSOPFIRST john\r\nCOMPORT two\r\n"
         "FORCECOM 258\r\nREMAPFORE 16 3\r\nREMAPBACK 2 9\r\nREMAPFORE X 3\r\nREMAPBACK 1 6\r\n"
         "STARFORE 14\r\nSTATBACK 1\r\nFOREGROUND 3\r\nBACKGROUND 4\r\nQUIET\r\nFILTERALLOW\r\n"
         "COLOR1\r\n25EXIT\r\nSTATUS off\r\n");
    const DoorState& d = doorState;
    EXPECT_EQ(d.bbsType, 9);
    // A value is one word in upper case, so "My Own Board" is cut to its first word.
    EXPECT_EQ(d.bbsName, "MY");
    EXPECT_EQ(d.sysopFirstName, "JOHN");
    EXPECT_EQ(d.comPort, 2);
    EXPECT_EQ(d.foregroundRemap[0], 3);
    // REMAPFORE 16 3 must not be taken as naming the last entry: entry 15 keeps its own number,
    // while entry 0 holds 3.
    EXPECT_EQ(d.foregroundRemap[15], 15);
    // Background colours run from 0 to 7, so REMAPBACK 2 9 changes nothing, and the valid
    // REMAPBACK further on still applies.
    EXPECT_EQ(d.backgroundRemap[2], 2);
    EXPECT_EQ(d.backgroundRemap[1], 6);
    EXPECT_EQ(d.statusForeground, 14);
    EXPECT_EQ(d.statusBackground, 1);
    EXPECT_EQ(d.textForeground, 3);
    EXPECT_EQ(d.textBackground, 4);
    EXPECT_TRUE(d.quietMode);
    EXPECT_TRUE(d.filterAllow);
    EXPECT_TRUE(d.color1);
    EXPECT_TRUE(d.exitTo25);
    EXPECT_FALSE(d.lines43);
    EXPECT_FALSE(d.statusLineOn);
}

// A tab is no separator, so QUIET with a tab after it is not the keyword. Of COLOR and MONO the
// later line wins.
TEST_F(ControlFile, CommentsTabsAndOrder) {
    read(";QUIET\r\n ;QUIET\r\nQUIET\t\r\nCOLOR\r\nMONO\r\n");
    EXPECT_FALSE(doorState.quietMode);
    EXPECT_FALSE(doorState.colorMonitor);
    read("MONO\r\nCOLOR\r\n");
    EXPECT_TRUE(doorState.colorMonitor);
    read(";MONO\r\n");
    EXPECT_TRUE(doorState.colorMonitor);
}

TEST_F(ControlFile, EveryBbsType) {
    const std::pair<const char*, int> types[] = {{"PCB14", 10}, {"PCB12", 4},   {"WWIV", 5},   {"QUICK", 7},
                                                 {"RBBS", 7},   {"PHOENIX", 8}, {"WILDCAT", 9},
                                                 {"door32", bbsTypeDoor32}, {"DOORSYS", bbsTypeDoorSys}};
    for (const auto& type : types) {
        read(std::string("BBSTYPE ") + type.first + "\r\n");
        EXPECT_EQ(doorState.bbsType, type.second) << type.first;
    }
}

TEST_F(ControlFile, InvalidValuesEndTheProgramQuotingTheLine) {
    const char* lines[] = {"BBSTYPE", "bbstype PCB", "STATUS YES", "TELNET", "TELNET NO",
                           "STALL",   "STALL x",     "STALL -1",   "STALL 90000"};
    for (const char* line : lines) {
        // Each pass needs a fresh screen, bell count and clock: the wait of at least two seconds
        // would otherwise add up and break the upper bound of three on the second pass.
        fakeReset();
        EXPECT_EQ(readFailing(std::string("QUIET\r\n") + line + "\r\nCOLOR1\r\n"), exitControlInvalid) << line;
        // The line is quoted as typed, case included, and blanks fill the 80 columns: 19 are the
        // message, so "TELNET NO" with 9 leaves 52.
        EXPECT_EQ(screenRowText(2), ("Invalid Parameter, " + std::string(line)).append(80 - 19 - strlen(line), ' '));
        EXPECT_EQ(localScreen.bellCount, 10u);
        // Lines are applied as they are read: QUIET before the bad line has taken effect, COLOR1
        // after it has not.
        EXPECT_TRUE(doorState.quietMode);
        EXPECT_FALSE(doorState.color1);
        // The message stays two seconds before the program ends.
        EXPECT_GE(fake.nowMicros, secs(2)) << line;
        EXPECT_LT(fake.nowMicros, secs(3)) << line;
    }
}

TEST_F(ControlFile, MissingFileIsReported) {
    try {
        doorReadControlFile("CLAYV.CTL");
        // Reached if the reader returns instead of ending the program.
        FAIL();
    } catch (const FakeProgramExit& end) {
        EXPECT_EQ(end.code, exitControlMissing);
    }
    EXPECT_NE(screenRowText(1).find("Configuration file, CLAYV.CTL, is missing!"), std::string::npos);
    EXPECT_EQ(localScreen.bellCount, 6u);
}

// The literal is split after \x1a because the F of FILTERALLOW is a hex digit and would become
// part of the escape.
TEST_F(ControlFile, DosTextRulesHold) {
    // LF-only lines, a missing last line end, Ctrl-Z ending the file and an
    // over-long line all read as DOS text.
    read("QUIET\nSYSOPLAST " + std::string(300, 'z') + "\r\nCOLOR1\x1a" "FILTERALLOW\r\n");
    EXPECT_TRUE(doorState.quietMode);
    EXPECT_TRUE(doorState.color1);
    EXPECT_FALSE(doorState.filterAllow);
    EXPECT_EQ(doorState.sysopLastName, std::string(30, 'Z'));
}

TEST_F(ControlFile, BinaryBytesDoNoHarm) {
    std::string junk;
    // As 131 is odd, every 256 steps give each byte value once. Value 26, first due at i = 49, is
    // Ctrl-Z and would end the file before QUIET, so 27 takes its place.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256 == 26 ? 27 : (i * 131 + 7) % 256);
    read(junk + "\r\nQUIET\r\n");
    EXPECT_TRUE(doorState.quietMode);
}

TEST_F(ControlFile, FortyThreeLines) {
    read("43LINE\r\n");
    EXPECT_EQ(doorState.screenRows, 43);
    EXPECT_EQ(localScreen.rows, 43);
}

// Words count from 1, runs of spaces separate them, and a word that is not there comes back empty.
TEST_F(ControlFile, Words) {
    EXPECT_EQ(controlFileWord("  one two   three four", 1), "ONE");
    EXPECT_EQ(controlFileWord("  one two   three four", 2), "TWO");
    EXPECT_EQ(controlFileWord("  one two   three four", 3), "THREE");
    EXPECT_EQ(controlFileWord("one", 2), "");
    EXPECT_EQ(controlFileWord("a\tb c", 1), "A\tB");
}

TEST_F(ControlFile, RealNamesAndTelnet) {
    read("QUIET\r\n");
    EXPECT_FALSE(doorState.realNames);
    EXPECT_TRUE(doorState.telnetOn);
    read("realnames\r\ntelnet off\r\n");
    EXPECT_TRUE(doorState.realNames);
    EXPECT_FALSE(doorState.telnetOn);
    // OFF comes first in the same text, so the result rests on the later line and not on the
    // default.
    read("TELNET OFF\r\nTELNET ON\r\n");
    EXPECT_TRUE(doorState.telnetOn);
}

TEST_F(ControlFile, TheRankingsPeriodAndWhereTheHallOfFameIsShown) {
    read("QUIET\r\n");
    EXPECT_EQ(doorState.rankingsReset, resetOff);
    EXPECT_EQ(doorState.hallOfFameShown, hallOfFameOff);
    read("reset weekly\r\nHALLOFFAME RANKINGS\r\n");
    EXPECT_EQ(doorState.rankingsReset, resetWeekly);
    EXPECT_EQ(doorState.hallOfFameShown, hallOfFameAfterRankings);
    read("RESET MONTHLY\r\nHALLOFFAME INTRO\r\n");
    EXPECT_EQ(doorState.rankingsReset, resetMonthly);
    EXPECT_EQ(doorState.hallOfFameShown, hallOfFameInIntro);
    read("RESET MONTHLY\r\nRESET OFF\r\nHALLOFFAME INTRO\r\nHALLOFFAME OFF\r\n");
    EXPECT_EQ(doorState.rankingsReset, resetOff);
    EXPECT_EQ(doorState.hallOfFameShown, hallOfFameOff);
    for (const char* line : {"RESET DAILY", "RESET", "HALLOFFAME ON", "HALLOFFAME"}) {
        fakeReset();
        EXPECT_NE(readFailing(std::string(line) + "\r\n"), -1) << line;
        // Just the message and the quoted line are compared, 24 characters for a bare RESET, so
        // the padding does not matter here.
        EXPECT_EQ(screenRowText(2).substr(0, 19 + strlen(line)), "Invalid Parameter, " + std::string(line));
    }
}

// STALL: the seconds a caller may take none of the door's output, 60 unless
// set, 0 for no limit.
TEST_F(ControlFile, StallLimit) {
    // The text without STALL goes first, before another pass can leave its own limit in doorState.
    // 86400, a day in seconds, is accepted, whereas the invalid values above include 90000.
    const std::pair<const char*, int> cases[] = {{"QUIET\r\n", 60}, {"STALL 0\r\n", 0}, {"stall 15\r\n", 15},
                                                 {"STALL 86400\r\n", 86400}};
    for (const auto& [text, seconds] : cases) {
        read(text);
        EXPECT_EQ(doorState.stallSeconds, seconds) << text;
    }
}
