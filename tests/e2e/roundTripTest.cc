// What the sysop's utilities write, the door reads as the sysop meant it.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/localFixture.h"

namespace {

class RoundTrip : public LocalFixture {
protected:
    RoundTrip() : LocalFixture(8000) {}

    // A key for the game as a caller types it: the game drops keys typed
    // ahead of its prompt, and on the caller's line the prompt shows before
    // the game waits, so the key comes a moment later.
    void answer(const std::string& keys, const std::string& then) {
        hostPump(session, 300);
        type(keys, then);
    }
};

TEST_F(RoundTrip, TheNameLocalentryPutsInIsTheNameTheDoorPlaysUnder) {
    writeFile("dorinfo.def", "BOARD\r\nSYS\r\nOP\r\nCOM0\r\n0 BAUD,N,8,1\r\n \r\nOLD\r\nNAME\r\n \r\n2\r\n10\r\n30\r\n");
    start({LOCALENTRY_PATH});
    type("", "Enter your FIRST Name -->");
    type("  jANE\r", "Enter your LAST Name  -->");
    hostSend(session, "van dyke \r");
    ASSERT_EQ(hostWaitExit(session, waitMs), 0);

    // Started without a parameter under RBBS, the door reads DORINFO.DEF,
    // which is the file localentry wrote. COM0 says local, but a terminal on
    // the standard input and output may be a caller's: the game plays on it
    // as a caller sees it, without the sysop's status line.
    writeFile("CLAYV.CTL", "BBSTYPE RBBS\r\nSTATUS ON\r\n");
    writeFile("RANKS.CLV", "");
    start({RANGEDOOR_PATH});
    type("", "Test your speed");
    answer("x", "simulation of shooting clay pigeons");
    answer("x", "The scoring goes as follows");
    answer("x", "Rankings");
    hostPump(session, 300);
    EXPECT_NE(hostScreenText(session.caller).find("Jane Van Dyke"), std::string::npos) << hostScreenText(session.caller);
    EXPECT_EQ(session.caller.bytes.find("JANE VAN DYKE"), std::string::npos) << "no status line on the caller's screen";
    EXPECT_EQ(session.caller.bytes.find("Com port information"), std::string::npos);
}

TEST_F(RoundTrip, TheBbsTypeCtleditWritesChoosesTheDropFileTheDoorReads) {
    writeFile("CLAYV.CTL", "SYSOPFIRST A\r\nSYSOPLAST B\r\nBBSNAME C\r\nBBSTYPE RBBS\r\nCOMPORT 1\r\n;MONO\r\n");
    start({CTLEDIT_PATH});
    type("", "Press any key");
    type(" ", "Which number to edit:");
    type("4\r", "Enter BBS Type:");
    type("6\r", "Type: WILDCAT");
    hostSend(session, "9\r");
    ASSERT_EQ(hostWaitExit(session, waitMs), 0);

    // The door now reads CALLINFO.BBS. This one says local, but the terminal
    // is taken for a caller's line, so the caller's name shows in the
    // rankings the game plays to.
    std::string callinfo = "Wild Cat\r\n\r\n\r\n10\r\n30\r\nCOLOR\r\n";
    for (int line = 7; line <= 27; ++line) callinfo += "\r\n";
    writeFile("CALLINFO.BBS", callinfo + "LOCAL\r\nCOM1\r\n\r\n2400\r\n");
    writeFile("RANKS.CLV", "");
    start({RANGEDOOR_PATH, "1"});
    type("", "Test your speed");
    answer("x", "simulation of shooting clay pigeons");
    answer("x", "The scoring goes as follows");
    answer("x", "Rankings");
    hostPump(session, 300);
    EXPECT_NE(hostScreenText(session.caller).find("Wild Cat"), std::string::npos) << hostScreenText(session.caller);
}

TEST_F(RoundTrip, MonochromeChosenInCtleditKeepsTheLocalColoursOff) {
    writeFile("CLAYV.CTL", "SYSOPFIRST A\r\nSYSOPLAST B\r\nBBSNAME C\r\nBBSTYPE RBBS\r\nCOMPORT 1\r\n;MONO\r\n");
    writeFile("RANKS.CLV", "");
    // The game's cyan text, as the local screen draws it.
    const std::string cyan = "\x1b[0;36;40m";
    start({RANGEDOOR_PATH, "/S"});
    type("", "any key to continue");
    EXPECT_NE(session.caller.bytes.find(cyan), std::string::npos);
    hostSend(session, "\x03");
    EXPECT_EQ(hostWaitExit(session, waitMs), 130);

    start({CTLEDIT_PATH});
    type("", "Press any key");
    type(" ", "Which number to edit:");
    type("6\r", "(y/n)");
    type("y", "Screen Type: MONO");
    hostSend(session, "9\r");
    ASSERT_EQ(hostWaitExit(session, waitMs), 0);

    start({RANGEDOOR_PATH, "/S"});
    type("", "any key to continue");
    EXPECT_EQ(session.caller.bytes.find(cyan), std::string::npos);
    hostSend(session, "\x03");
    EXPECT_EQ(hostWaitExit(session, waitMs), 130);
}

}  // namespace
