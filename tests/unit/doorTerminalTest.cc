// The sysop's terminal as sysops have it: none at all, an 80x24 window, one
// too small for the game.
#include <vector>

#include "door/io/doorOutput.h"
#include "door/io/doorSysop.h"
#include "door/startup/doorStartup.h"
#include "door/state/doorExitCodes.h"
#include "doorFixture.h"
#include "platform/fake/fakeStandardOutput.h"
#include "platform/terminal.h"

namespace {

struct LocalTerminalCase {
    const char* parameter;
    bool headless;
    int rows, columns;
    int code;              // -1: the door starts
    const char* reason;    // on standard error, "" when none
};

TEST(DoorTerminal, ALocalStartNeedsATerminalLargeEnoughForTheGame) {
    const LocalTerminalCase cases[] = {
        {"/S", true, 0, 0, exitNoTerminal, "rangedoor: a local game (/S) is played on a terminal, and there is none"},
        {"/L", true, 0, 0, exitNoTerminal, "rangedoor: a local game (/L) is played on a terminal, and there is none"},
        {"/M", true, 0, 0, exitNoTerminal, "rangedoor: a local game (/M) is played on a terminal, and there is none"},
        {"/S", false, 10, 40, exitNoTerminal,
         "rangedoor: a local game (/S) needs a terminal of at least 80 columns and 24 rows; this one shows 40x10\n"},
        {"/L", false, 25, 79, exitNoTerminal, "this one shows 79x25\n"},
        {"/S", false, 23, 80, exitNoTerminal, "this one shows 80x23\n"},
        {"/S", false, 24, 80, -1, ""},
        {"/S", false, 25, 132, -1, ""},
    };
    for (const LocalTerminalCase& c : cases) {
        SCOPED_TRACE(std::string(c.parameter) + " " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
        fakeReset();
        doorState = DoorState{};
        fakeStandardError.clear();
        fake.headless = c.headless;
        fake.terminalRows = c.rows;
        fake.terminalColumns = c.columns;
        fake.args = {c.parameter};
        fakeSetFile("CLAYV.CTL", "SYSOPFIRST ORVEL\r\n");
        // No key is ever typed: a start that waited for one (the names of
        // /L, a key at the game's first screen) stalls the test double.
        int code = -1;
        try {
            doorInit("CLAYV.CTL");
        } catch (const FakeProgramExit& end) {
            code = end.code;
        } catch (const FakeStall&) {
            code = -2;
        }
        EXPECT_EQ(code, c.code);
        if (*c.reason == '\0') {
            EXPECT_EQ(fakeStandardError, "");
        } else {
            EXPECT_NE(fakeStandardError.find(c.reason), std::string::npos) << fakeStandardError;
            EXPECT_TRUE(fake.terminalStopped) << "the terminal is given back before the reason is written";
        }
    }
}

// An 80x24 terminal (the usual default) plays with the status line on its
// last row, the text scrolling above it; a caller's door keeps the sysop's
// mirror the same way.
TEST(DoorTerminal, ATwentyFourRowTerminalHasTheStatusLineOnRowTwentyFour) {
    for (bool caller : {false, true}) {
        SCOPED_TRACE(caller ? "a caller's door" : "a local start");
        fakeReset();
        doorState = DoorState{};
        fake.terminalRows = 24;
        fakeSetFile("CLAYV.CTL", "BBSTYPE RBBS\r\nSYSOPFIRST ORVEL\r\nSTATUS ON\r\n");
        fakeSetFile("DORINFO1.DEF", "BBS\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400 BAUD,N,8,1\r\n \r\njane\r\ndoe\r\n"
                                    "CITY\r\n1\r\n100\r\n45\r\n");
        fake.args = {caller ? "1" : "/S"};
        doorInit("CLAYV.CTL");
        EXPECT_EQ(localScreen.rows, 24);
        EXPECT_EQ(doorState.screenRows, 24);
        EXPECT_TRUE(fake.rowRequests.empty()) << "an 80x24 window is not asked to change";
        doorState.morePromptOn = false;
        for (int i = 1; i < 40; ++i) doorWriteLine("line " + std::to_string(i));
        doorUpdateStatus();
        terminalFlush();
        std::string name = caller ? "JANE DOE" : "ORVEL VARNE";
        EXPECT_EQ(fakeTerminalRowText(24).substr(0, name.size()), name);
        EXPECT_EQ(fakeTerminalRowText(22).substr(0, 8), "line 39 ");
        EXPECT_EQ(fakeTerminalRowText(1).substr(0, 8), "line 18 ");
    }
}

}  // namespace
