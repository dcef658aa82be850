// What the sysop's utilities write, the door reads as the sysop meant it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

const int waitMs = 8000;

class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override { dir = hostTempDir(); }
    void TearDown() override {
        hostClose(session);
        hostRemoveTree(dir);
    }
    void writeFile(const std::string& name, const std::string& contents) {
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << contents;
    }
    void run(const std::vector<std::string>& argv) { ASSERT_TRUE(hostStartLocal(session, argv, dir)); }
    void type(const std::string& keys, const std::string& then) {
        hostSend(session, keys);
        ASSERT_TRUE(hostWaitText(session, session.caller, then, waitMs)) << hostScreenText(session.caller);
    }

    std::string dir;
    HostSession session;
};

TEST_F(RoundTrip, TheNameLocalentryPutsInIsTheNameTheDoorPlaysUnder) {
    writeFile("dorinfo.def", "BOARD\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n \r\nOLD\r\nNAME\r\n \r\n2\r\n10\r\n30\r\n");
    run({LOCALENTRY_PATH});
    type("", "Enter your FIRST Name -->");
    type("  jANE\r", "Enter your LAST Name  -->");
    hostSend(session, "van dyke \r");
    ASSERT_EQ(hostWaitExit(session, waitMs), 0);

    // Started without a parameter under RBBS, the door reads DORINFO.DEF,
    // which is the file localentry wrote; COM0 makes it a local game.
    writeFile("CLAYV.CTL", "BBSTYPE RBBS\r\nSTATUS ON\r\n");
    writeFile("RANKS.CLV", "");
    run({RANGEDOOR_PATH});
    type("", "Test your speed");
    type("x", "simulation of shooting clay pigeons");
    type("x", "The scoring goes as follows");
    type("x", "Rankings");
    EXPECT_NE(hostScreenText(session.caller).find("Jane Van Dyke"), std::string::npos) << hostScreenText(session.caller);
    EXPECT_EQ(hostScreenRow(session.caller, 25).substr(0, 13), "JANE VAN DYKE");
    hostSend(session, "\x03");
    EXPECT_EQ(hostWaitExit(session, waitMs), 130);
}

TEST_F(RoundTrip, TheBbsTypeCtleditWritesChoosesTheDropFileTheDoorReads) {
    writeFile("CLAYV.CTL", "SYSOPFIRST A\r\nSYSOPLAST B\r\nBBSNAME C\r\nBBSTYPE RBBS\r\nCOMPORT 1\r\n;MONO\r\n");
    run({CTLEDIT_PATH});
    type("", "Press any key");
    type(" ", "Which number to edit:");
    type("4\r", "Enter BBS Type:");
    type("6\r", "Type: WILDCAT");
    hostSend(session, "9\r");
    ASSERT_EQ(hostWaitExit(session, waitMs), 0);

    // The door now reads CALLINFO.BBS; this one names a local caller, so
    // the summary shows on this terminal.
    std::string callinfo = "Wild Cat\r\n\r\n\r\n10\r\n30\r\nCOLOR\r\n";
    for (int line = 7; line <= 27; ++line) callinfo += "\r\n";
    writeFile("CALLINFO.BBS", callinfo + "LOCAL\r\nCOM1\r\n\r\n2400\r\n");
    writeFile("RANKS.CLV", "");
    run({RANGEDOOR_PATH, "1"});
    ASSERT_TRUE(hostWaitText(session, session.caller, "         User: Wild Cat", waitMs)) << hostScreenText(session.caller);
    EXPECT_NE(hostScreenText(session.caller).find("Opening file \"Callinfo.bbs\""), std::string::npos);
    hostSend(session, "\x03");
    EXPECT_EQ(hostWaitExit(session, waitMs), 130);
}

TEST_F(RoundTrip, MonochromeChosenInCtleditKeepsTheLocalColoursOff) {
    writeFile("CLAYV.CTL", "SYSOPFIRST A\r\nSYSOPLAST B\r\nBBSNAME C\r\nBBSTYPE RBBS\r\nCOMPORT 1\r\n;MONO\r\n");
    writeFile("RANKS.CLV", "");
    // The game's cyan text, as the local screen draws it.
    const std::string cyan = "\x1b[0;36;40m";
    run({RANGEDOOR_PATH, "/S"});
    type("", "any key to continue");
    EXPECT_NE(session.caller.bytes.find(cyan), std::string::npos);
    hostSend(session, "\x03");
    EXPECT_EQ(hostWaitExit(session, waitMs), 130);

    run({CTLEDIT_PATH});
    type("", "Press any key");
    type(" ", "Which number to edit:");
    type("6\r", "(y/n)");
    type("y", "Screen Type: MONO");
    hostSend(session, "9\r");
    ASSERT_EQ(hostWaitExit(session, waitMs), 0);

    run({RANGEDOOR_PATH, "/S"});
    type("", "any key to continue");
    EXPECT_EQ(session.caller.bytes.find(cyan), std::string::npos);
    hostSend(session, "\x03");
    EXPECT_EQ(hostWaitExit(session, waitMs), 130);
}

}  // namespace
