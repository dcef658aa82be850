#include "door/startup/doorStartup.h"

#include <vector>

#include "door/io/doorOutput.h"
#include "door/io/doorSysop.h"
#include "door/startup/doorStartFolder.h"
#include "door/state/doorExitCodes.h"
#include "doorFixture.h"
#include "platform/exitChain.h"
#include "platform/terminal.h"
#include "program/programInfo.h"

// The first name is in lower case on purpose of the checks below: start-up turns it into ORVEL.
// There is no line for the last name, so VARNE comes from elsewhere than this file.
static const char* const standardControlFile = "BBSTYPE RBBS\r\nSYSOPFIRST orvel\r\n";

class DoorStartup : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        doorState = DoorState{};
        fake.lineOpened = false;
        fakeSetFile("CLAYV.CTL", standardControlFile);
    }
    // Runs doorInit with the given first parameter; the exit code when the
    // program ended, -1 when the door is ready.
    int start(const std::string& parameter) {
        // An empty parameter stands for a start with no arguments at all, not for one empty
        // argument.
        fake.args = parameter.empty() ? std::vector<std::string>{} : std::vector<std::string>{parameter};
        return exitCodeOf([] { doorInit("CLAYV.CTL"); });
    }
    std::string screen() {
        std::string all;
        // Rows are joined from top to bottom with a line feed between them, so a text split over
        // two rows is not found, and a smaller find position means a higher row or a place further
        // left on the same row.
        for (int row = 1; row <= 25; ++row) all += screenRowText(row) + "\n";
        return all;
    }
};

TEST_F(DoorStartup, SysopFastLogonIsLocalWithTheControlFileNames) {
    EXPECT_EQ(start("/s"), -1);
    const DoorState& d = doorState;
    EXPECT_TRUE(d.localMode);
    EXPECT_EQ(d.userFirstName, "ORVEL");
    EXPECT_EQ(d.userLastName, "VARNE");
    EXPECT_EQ(d.graphicsLevel, 3);
    EXPECT_EQ(d.timeLimitMinutes, 120);
    EXPECT_EQ(d.accessLevel, 255);
    EXPECT_TRUE(d.ansiColors);
    EXPECT_EQ(d.programName, "Ruzo Vuzezu");
    EXPECT_TRUE(d.stackingAllowed);
    EXPECT_EQ(d.timeLimitMargin, 2);
    EXPECT_FALSE(fake.lineOpened);
    EXPECT_EQ(fake.lineOutput, "");
    EXPECT_NE(screen().find("Sysop Fast-Logon. Assuming user name of : ORVEL VARNE"), std::string::npos);
    EXPECT_EQ(screen().find("Fossil"), std::string::npos);
    EXPECT_NE(screen().find(std::string("GateWright door runtime, version ") + systemVersion + " "), std::string::npos);
}

TEST_F(DoorStartup, LocalModeAsksForNamesAndCutsThem) {
    // Both names are typed ahead, first name first. The last name has 40 letters, of which 30 are
    // kept, in capitals.
    fakeType("jane\r" + std::string(40, 'd') + "\r");
    EXPECT_EQ(start("/L"), -1);
    EXPECT_EQ(doorState.userFirstName, "JANE");
    EXPECT_EQ(doorState.userLastName, std::string(30, 'D'));
    EXPECT_TRUE(doorState.localMode);
    EXPECT_NE(screen().find("Please enter your last name:"), std::string::npos);
}

TEST_F(DoorStartup, MaintenanceSwitchesRunLocallyAsSystemMaint) {
    // The mixed case is part of the test, as switches are matched without regard to case. "/help"
    // belongs here and the door goes on after it, whereas "?" and "/?" show the options and end
    // with code 0.
    const char* switches[] = {"/M", "/list", "/SCAN", "/dump", "/SIZEGRAPH", "/UtilGraph",
                              "/poll", "/SEND", "/GET", "/REQLIST", "/ATTACHLIST", "/help"};
    for (const char* maintenance : switches) {
        // The previous start leaves its names, screen text and local mode behind, which would let
        // a later switch pass without doing its work.
        SetUp();
        EXPECT_EQ(start(maintenance), -1) << maintenance;
        EXPECT_TRUE(doorState.localMode);
        EXPECT_EQ(doorState.userFirstName, "SYSTEM");
        EXPECT_EQ(doorState.userLastName, "MAINT");
        EXPECT_EQ(doorState.timeLimitMinutes, 120);
        EXPECT_EQ(doorState.graphicsLevel, 3);
        EXPECT_EQ(screen().find("Com port information"), std::string::npos) << "no drop file is read";
    }
}

TEST_F(DoorStartup, HelpEndsBeforeAnyDropFile) {
    for (const char* help : {"?", "/?"}) {
        SetUp();
        EXPECT_EQ(start(help), 0);
        EXPECT_NE(screen().find("   GateWright -=- Command Line options"), std::string::npos);
        EXPECT_NE(screen().find(std::string("GateWright door runtime, version ") + systemVersion + " "),
                  std::string::npos);
        EXPECT_NE(screen().find("            /S - Sysop Fast-Logon"), std::string::npos);
        EXPECT_FALSE(fake.lineOpened);
    }
}

TEST_F(DoorStartup, RemoteStartReadsDorinfoAndOpensTheLine) {
    fakeSetFile("DORINFO1.DEF", "BBS\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400 BAUD,N,8,1\r\n \r\njane\r\ndoe\r\nCITY\r\n1\r\n100\r\n45\r\n");
    EXPECT_EQ(start("1"), -1);
    const DoorState& d = doorState;
    // The control file and the drop file are there as named: no listing.
    EXPECT_EQ(fake.folderListings, 0);
    EXPECT_EQ(fake.unlistedLookups, 0);
    EXPECT_FALSE(d.localMode);
    EXPECT_EQ(d.nodeNumber, 1);
    EXPECT_EQ(d.baudRate, 2400);
    EXPECT_EQ(d.userFirstName, "JANE");
    EXPECT_EQ(d.graphicsLevel, 2);
    EXPECT_FALSE(d.ansiColors);
    EXPECT_EQ(d.accessLevel, 100);
    EXPECT_EQ(d.timeLimitMinutes, 45);
    EXPECT_TRUE(fake.lineOpened);
    EXPECT_TRUE(d.fossilActive);
    EXPECT_EQ(fake.lineRate, 2400u);
    EXPECT_NE(screen().find("Com port information"), std::string::npos);
    EXPECT_NE(screen().find("Fossil initialized, setting baud rate."), std::string::npos);
    // The sysop has the port information on the local screen for a second
    // before the start goes on: the title reaches the caller then, below it.
    ASSERT_FALSE(fake.lineOutputMicros.empty());
    EXPECT_GE(fake.lineOutputMicros.front(), 1000000);
    EXPECT_LT(fake.lineOutputMicros.front(), 1100000);
    EXPECT_LT(screen().find("Com port information"), screen().find("GateWright door runtime"));
    // The title block goes to the caller; no colour sequence without ANSI.
    EXPECT_EQ(fake.lineOutput.substr(0, 2), "\r\n");
    EXPECT_EQ(fake.lineOutput.find('\x1b'), std::string::npos);
}

// Names in another case than the door's are found in one listing of the
// folder for the whole start-up, which it drops at its end.
TEST_F(DoorStartup, NamesInAnotherCaseCostStartUpOneListing) {
    fake.files.clear();
    fake.fileNames.clear();
    fakeSetFile("clayv.ctl", standardControlFile);
    fakeSetFile("dorinfo1.def", "BBS\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400 BAUD,N,8,1\r\n \r\njane\r\ndoe\r\nCITY\r\n1\r\n100\r\n45\r\n");
    EXPECT_EQ(start("1"), -1);
    EXPECT_EQ(doorState.userFirstName, "JANE");
    EXPECT_EQ(fake.folderListings, 1);
    EXPECT_EQ(fake.unlistedLookups, 0);
    EXPECT_FALSE(doorStartFolder.listed);
}

// A caller's line that cannot be opened leaves nobody to play to: the start
// ends there, before the title block reaches anyone.
TEST_F(DoorStartup, NoLineEndsTheStart) {
    // Five lines are enough to get as far as opening the line, so the exit code comes from the
    // line and not from the drop file.
    fakeSetFile("DORINFO1.DEF", "\r\n\r\n\r\nCOM2\r\n9600 BAUD\r\n");
    fake.lineAvailable = false;
    EXPECT_EQ(start("1"), exitNoCallerLine);
    EXPECT_FALSE(doorState.fossilActive);
    EXPECT_NE(screen().find("No line to the caller"), std::string::npos);
    EXPECT_EQ(screen().find("GateWright door runtime"), std::string::npos);
}

TEST_F(DoorStartup, MissingDorinfoAndParametersThatAreNoNode) {
    EXPECT_EQ(start("1"), exitDropMissing);
    EXPECT_NE(screen().find("Can't open DORINFO1.DEF"), std::string::npos);
    EXPECT_EQ(localScreen.bellCount, 4u);
    // A parameter that is no node opens nothing, not even a file its name
    // would make.
    for (const char* parameter : {"../1", "/etc/x", "a/b", "A1", "0", "65536"}) {
        SetUp();
        // This is the file that "../1" would name if it were pasted in unchecked. Because it
        // exists, a start that opened it would show the port information instead of ending with
        // exitDropInvalid. The values 0 and 65536 lie just outside the range on either side.
        fakeSetFile("DORINFO../1.DEF", "\r\n\r\n\r\nCOM1\r\n2400 BAUD\r\n");
        EXPECT_EQ(start(parameter), exitDropInvalid) << parameter;
        EXPECT_NE(screen().find(std::string("Node ") + parameter + " is no node number (1 to 65535)"),
                  std::string::npos)
            << parameter;
        EXPECT_EQ(screen().find("Com port information"), std::string::npos) << parameter;
    }
}

// Without a BBSTYPE line a start with no parameter still succeeds, and as a remote one: names stay
// empty, the time limit stays 0 and the port is 1.
TEST_F(DoorStartup, NoBbsTypeReadsNoDropFile) {
    fakeSetFile("CLAYV.CTL", "QUIET\r\n");
    EXPECT_EQ(start(""), -1);
    const DoorState& d = doorState;
    EXPECT_EQ(d.userFirstName, "");
    EXPECT_EQ(d.timeLimitMinutes, 0);
    EXPECT_FALSE(d.localMode);
    EXPECT_EQ(d.comPort, 1);
    EXPECT_NE(screen().find("Com port information"), std::string::npos);
}

TEST_F(DoorStartup, ShutdownDrainsAndRestores25LinesOnlyWhenAsked) {
    fakeSetFile("CLAYV.CTL", "BBSTYPE RBBS\r\n43LINE\r\n25EXIT\r\n");
    fakeSetFile("DORINFO1.DEF", "\r\n\r\n\r\nCOM1\r\n2400 BAUD\r\n");
    EXPECT_EQ(start("1"), -1);
    EXPECT_EQ(localScreen.rows, 43);
    // The count is taken after the start, so only drains made during the exit can raise it.
    int drains = fake.drains;
    EXPECT_THROW(exitProgram(0), FakeProgramExit);
    EXPECT_GT(fake.drains, drains);
    EXPECT_EQ(localScreen.rows, 25);
    EXPECT_NE(screen().find("De-initializing fossil."), std::string::npos);
}

// Without 25EXIT the 43 rows outlast the door, and a local door has no line to close, so nothing
// is said of one.
TEST_F(DoorStartup, LocalShutdownSaysNothingAboutTheFossil) {
    fakeSetFile("CLAYV.CTL", "43LINE\r\n");
    EXPECT_EQ(start("/S"), -1);
    EXPECT_THROW(exitProgram(0), FakeProgramExit);
    EXPECT_EQ(localScreen.rows, 43);
    EXPECT_EQ(screen().find("De-initializing fossil."), std::string::npos);
}

// Both request lists are running totals since the reset: requestsAtEnd repeats what was asked at
// the start, so {43, 25} means one request at start-up and one at exit.
struct TerminalRowsCase {
    const char* name;
    int terminalRows;       // 0: no terminal, the screen in memory only
    bool takesRows;
    int screenRows;         // what the screen then has
    std::vector<int> requestsAtStart, requestsAtEnd;
};

// 43LINE on the sysop's terminal: the terminal is asked for 43 rows when it
// shows fewer; where it stays smaller the screen keeps the rows it shows,
// the status line on the last of them and the text scrolling above it; and
// 25EXIT asks for 25 rows again only where the door changed them.
TEST_F(DoorStartup, FortyThreeLinesKeepToTheRowsTheTerminalShows) {
    // A terminal that ignores the request is left with its own rows, 25 or 30, and gets no second
    // request, since nothing changed. One with 43 rows or more is not asked at all, and the screen
    // uses 43 of its 50.
    const TerminalRowsCase cases[] = {
        {"a 25-row terminal that takes the request", 25, true, 43, {43}, {43, 25}},
        {"a 25-row terminal that ignores it", 25, false, 25, {43}, {43}},
        {"a 30-row terminal that ignores it", 30, false, 30, {43}, {43}},
        {"a 43-row terminal", 43, true, 43, {}, {}},
        {"a 50-row terminal", 50, true, 43, {}, {}},
        {"no terminal", 0, true, 43, {}, {}},
    };
    for (const TerminalRowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the requests recorded for the previous case, which would otherwise add to this
        // one's list.
        fakeReset();
        doorState = DoorState{};
        fake.terminalRows = c.terminalRows;
        fake.terminalTakesRows = c.takesRows;
        fakeSetFile("CLAYV.CTL", "SYSOPFIRST ORVEL\r\n43LINE\r\n25EXIT\r\nSTATUS ON\r\n");
        ASSERT_EQ(start("/S"), -1);
        EXPECT_EQ(localScreen.rows, c.screenRows);
        EXPECT_EQ(doorState.screenRows, c.screenRows);
        EXPECT_EQ(fake.rowRequests, c.requestsAtStart);
        // With the prompt on, the 49 line ends below would stop and wait for a key.
        doorState.morePromptOn = false;
        for (int i = 1; i < 50; ++i) doorWriteLine("line " + std::to_string(i));
        // Written without a line end, so it stays on the last text row, just above the status
        // line; a line end would scroll it up by one.
        doorWrite("line 50");
        doorUpdateStatus();
        // The terminal's rows are read back below, so the pending screen changes have to reach it
        // first.
        terminalFlush();
        if (c.terminalRows > 0) {
            EXPECT_EQ(fakeTerminalRowText(c.screenRows).substr(0, 11), "ORVEL VARNE");
            EXPECT_EQ(fakeTerminalRowText(c.screenRows - 1).substr(0, 8), "line 50 ");
        }
        EXPECT_EQ(screenRowText(c.screenRows).substr(0, 11), "ORVEL VARNE");
        EXPECT_THROW(exitProgram(0), FakeProgramExit);
        EXPECT_EQ(fake.rowRequests, c.requestsAtEnd);
        // The screen in memory is back at 25 rows in all the cases, even where the terminal itself
        // was never asked for them.
        EXPECT_EQ(localScreen.rows, 25);
    }
}

// Static, so it outlives a single test; the test sets it to 0 before it starts the door.
static int earlierHandlerRuns = 0;
static void earlierHandler() { ++earlierHandlerRuns; }

TEST_F(DoorStartup, HandlersInstalledBeforeRunAfterShutdown) {
    // Has to come before the start, so that doorInit finds a handler already in place. A count of
    // exactly 1 shows that the exit neither drops that handler nor runs it twice.
    exitSetHandler(earlierHandler);
    earlierHandlerRuns = 0;
    EXPECT_EQ(start("/S"), -1);
    EXPECT_THROW(exitProgram(0), FakeProgramExit);
    EXPECT_EQ(earlierHandlerRuns, 1);
}
