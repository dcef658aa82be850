/*
 * Feeds whole control files as strings to controlFileParse and checks the settings and the fault
 * it fills. The cases cover the defaults, keywords in either case, the line a bad value is blamed
 * on, and league values that keep their case. Each parse gets a ControlSettings of its own, so no
 * case leans on another.
 */
#include "codec/controlFile.h"

#include <gtest/gtest.h>

#include <string>

TEST(ControlFileParse, DefaultsStandWithoutLines) {
    ControlSettings s;
    ControlFault fault;
    // Set beforehand to show that a parse starts from the defaults and does not add to what the
    // caller's settings held.
    s.bbsType = bbsTypeDoor32;
    ASSERT_TRUE(controlFileParse("; only a comment\r\n\r\n   \r\nUNKNOWN 3\r\n", s, fault));
    EXPECT_EQ(s.bbsType, bbsTypeNone);
    EXPECT_EQ(s.sysopFirstName, "ORVEL");
    EXPECT_EQ(s.stallSeconds, 60);
    EXPECT_TRUE(s.telnetOn);
    EXPECT_EQ(s.foregroundRemap[15], 15);
}

TEST(ControlFileParse, KeywordsSetTheirSettings) {
    ControlSettings s;
    ControlFault fault;
    ASSERT_TRUE(controlFileParse("quiet\r\nbbstype doorsys\r\nSTALL 0\r\nTELNET off\r\nIDLEEND 1\r\n"
                                 "REMAPFORE 3 12\r\nREMAPBACK 3 12\r\nSYSOPFIRST \x1bpat\r\nHALLOFFAME intro\r\n"
                                 "MONO\r\n x;QUIET is a comment\r\nCOMPORT 258\r\n",
                                 s, fault));
    EXPECT_TRUE(s.quietMode);
    EXPECT_EQ(s.bbsType, bbsTypeDoorSys);
    EXPECT_EQ(s.stallSeconds, 0);
    EXPECT_FALSE(s.telnetOn);
    EXPECT_EQ(s.idleEndMinutes, 1);
    EXPECT_EQ(s.foregroundRemap[3], 12);
    EXPECT_EQ(s.backgroundRemap[3], 3);  // 12 is no background colour: the line is passed over
    // The escape byte is dropped and the rest is raised to capitals.
    EXPECT_EQ(s.sysopFirstName, "PAT");
    EXPECT_EQ(s.hallOfFameShown, hallOfFameInIntro);
    EXPECT_FALSE(s.colorMonitor);
    // 258 is 0x102, which leaves 2.
    EXPECT_EQ(s.comPort, 2);  // the number's low byte
}

TEST(ControlFileParse, AnInvalidValueIsAFaultWithItsLine) {
    const char* lines[] = {"BBSTYPE", "bbstype PCB", "STATUS YES", "TELNET", "STALL x", "STALL 90000",
                           "IDLEEND 0", "IDLEWARN 32768", "RESET DAILY"};
    for (const char* line : lines) {
        ControlSettings s;
        ControlFault fault;
        // The line under test stands third, since the comment line counts too. QUIET before it and
        // COLOR1 after it show where the parse stopped.
        EXPECT_FALSE(controlFileParse(std::string("QUIET\r\n; note\r\n") + line + "\r\nCOLOR1\r\n", s, fault)) << line;
        EXPECT_EQ(fault.line, 3) << line;
        EXPECT_EQ(fault.text, line);
        // The lines before the fault stand; the ones after it are not read.
        EXPECT_TRUE(s.quietMode) << line;
        EXPECT_FALSE(s.color1) << line;
    }
}

TEST(ControlFileParse, TheLeaguesWordsKeepTheirCaseAndTheRestOfTheLine) {
    ControlSettings s;
    ControlFault fault;
    EXPECT_TRUE(s.leagueName.empty());
    ASSERT_TRUE(controlFileParse("league Orion\r\nLEAGUEADDRESS 21:1/100.2@fsxNet\r\nLEAGUEHUB self\r\n"
                                 "LEAGUEOUTBOUND   /var/Spool/FTN out  \r\nLEAGUEINBOUND /in\x1b[2J\r\n"
                                 "LEAGUEKEY key\r\nLEAGUEHUBKEY AbCd\r\nLEAGUE\r\n",
                                 s, fault));
    EXPECT_EQ(s.leagueName, "");  // the last LEAGUE line, without a value, stands
    EXPECT_EQ(s.leagueAddress, "21:1/100.2@fsxNet");
    EXPECT_EQ(s.leagueHub, "self");
    EXPECT_EQ(s.leagueOutbound, "/var/Spool/FTN out");
    // Only the escape byte goes; the printable rest of the sequence stays in the path.
    EXPECT_EQ(s.leagueInbound, "/in[2J");
    EXPECT_EQ(s.leagueKeyFile, "key");
    EXPECT_EQ(s.leagueHubKey, "AbCd");
}
