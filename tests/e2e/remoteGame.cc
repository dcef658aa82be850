// A whole remote game as a BBS host runs it: "rangedoor 1" started from a
// DORINFO1.DEF, the caller on a socket pair with the sysop at the door's own
// terminal, or the caller on the host's pseudo-terminal with no sysop screen.
// The caller's bytes are checked where the wire format matters, and both
// screens are read back.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/remoteFixture.h"

namespace {

using namespace remote;

// The number line of levels 20 to 24.
const std::string levelLine = "-        I         I         I         I         I         I         I        -";

const std::string ranksAfterOneGame = "0\r\nJohn Smith\r\nChump\r\n";

// Every LF the caller received comes after a CR.
bool onlyCrLfLineEnds(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    return true;
}

// The parameters of every colour sequence (ESC [ ... m) in the bytes.
std::vector<std::string> colourSequences(const std::string& bytes) {
    std::vector<std::string> found;
    for (size_t i = bytes.find("\x1b["); i != std::string::npos; i = bytes.find("\x1b[", i + 2)) {
        size_t end = bytes.find_first_not_of("0123456789;", i + 2);
        if (end != std::string::npos && bytes[end] == 'm') found.push_back(bytes.substr(i + 2, end - i - 2));
    }
    return found;
}

struct RemoteGame : RemoteFixture {
    // What the caller's screen showed at the end of each round's line.
    std::vector<std::string> lineRows;

    // The game from the welcome screen to the farewell: keys at the prompts,
    // level 21, no key while the lines run, N at "Play again".
    void passWelcome() {
        ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
        EXPECT_EQ(hostScreenRow(door.caller, 4), centred("Quorvane Computer Systems welcomes you to"));
        EXPECT_EQ(hostScreenRow(door.caller, 9), centred("V A Z A D O D A D E D U"));
        EXPECT_EQ(hostScreenRow(door.caller, 18), centred("any key to continue"));
        ASSERT_TRUE(press("welcomes you to", "any key to continue", " ", "simulation")) << callerScreen();
    }

    void playFromInstructions() {
        ASSERT_TRUE(press("simulation", "any key to continue", " ", "scoring goes")) << callerScreen();
        ASSERT_TRUE(press("scoring goes", "any key to continue", " ", "Rankings")) << callerScreen();
        ASSERT_TRUE(waitFor(door.caller, "Rankings", "Hit any key")) << callerScreen();
        EXPECT_EQ(hostScreenRow(door.caller, 6), "        0     John Smith                    Chump");
        ASSERT_TRUE(press("Rankings", "Hit any key", " ", "What level")) << callerScreen();
        ASSERT_TRUE(press("What level", "-->", "21\r", " Round: 1")) << callerScreen();

        for (int round = 1; round <= 5; ++round) {
            std::string header = " Round: " + std::to_string(round);
            ASSERT_TRUE(waitFor(door.caller, header, "Hit any key")) << callerScreen();
            EXPECT_EQ(hostScreenRow(door.caller, 2), " Level: 21" + std::string(9, ' ') + "Total Score:  0");
            ASSERT_TRUE(press(header, "Hit any key", " ", "Get ready...")) << callerScreen();
            ASSERT_TRUE(waitFor(door.caller, "Pull!")) << callerScreen();
            EXPECT_EQ(hostScreenRow(door.caller, 10), centred("Pull!"));
            ASSERT_TRUE(waitFor(door.caller, "*")) << callerScreen();
            lineRows.push_back(hostScreenRow(door.caller, 14));
        }

        ASSERT_TRUE(waitFor(door.caller, "Your average was", "Hit any key")) << callerScreen();
        EXPECT_TRUE(hostScreenRowOf(door.caller, "Your average was  7.0000000000E+00")) << callerScreen();
        ASSERT_TRUE(press("Your average was", "Hit any key", " ", "Your title")) << callerScreen();
        ASSERT_TRUE(waitFor(door.caller, "Your title", "Hit any key")) << callerScreen();
        EXPECT_TRUE(hostScreenRowOf(door.caller, "Your title: Chump")) << callerScreen();
        ASSERT_TRUE(press("Your title", "Hit any key", " ", "Rankings")) << callerScreen();
        ASSERT_TRUE(press("Rankings", "Hit any key", " ", "Play again (y/n) -->")) << callerScreen();
        ASSERT_TRUE(press("Play again (y/n) -->", "", "n", "Thanks for playing")) << callerScreen();
        EXPECT_EQ(hostWaitExit(door, exitMs), 0) << callerScreen();
        EXPECT_EQ(hostScreenRow(door.caller, 6), centred("Thanks for playing Clayvorantis John Smith"));
    }

    // Each round's line reached the caller whole and in order (from either
    // end), then the "*", on the caller's screen and on the wire.
    void expectFiveWholeLines() {
        const std::string reversed(levelLine.rbegin(), levelLine.rend());
        ASSERT_EQ(lineRows.size(), 5u);
        for (const std::string& row : lineRows)
            EXPECT_TRUE(row == levelLine + "*" || row == reversed + "*") << row;
        const std::string& bytes = door.caller.bytes;
        const std::string lead = "Pull!\r\n\x1b[13;1f \r\n";
        int lines = 0;
        for (size_t at = bytes.find(lead); at != std::string::npos; at = bytes.find(lead, at + 1)) {
            std::string drawn = bytes.substr(at + lead.size(), levelLine.size() + 1);
            EXPECT_TRUE(drawn == levelLine + "*" || drawn == reversed + "*") << drawn;
            ++lines;
        }
        EXPECT_EQ(lines, 5);
    }
};

TEST_F(RemoteGame, CallerOnASocketSysopOnTheDoorsTerminal) {
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith", "1", "45"));
    ASSERT_TRUE(start(RemoteLine::socketOnStdio));

    // The caller summary, on the sysop's screen only, for its one second.
    ASSERT_TRUE(waitFor(door.sysop, "Com port information", " Access level: 100")) << callerScreen();
    int top = hostScreenRowOf(door.sysop, "Com port information");
    const std::vector<std::string> summary = {
        "Com port information", "    Baud rate: 38400",     "        Local: FALSE", "     Graphics: 3",
        "    Time left: 45",    "     Com Port: 1",         "         User: JOHN SMITH",
        " Access level: 100"};
    for (size_t i = 0; i < summary.size(); ++i) EXPECT_EQ(hostScreenRow(door.sysop, top + int(i)), summary[i]);

    // The welcome: the same screen on both sides, the status line on the
    // sysop's last row from the first key on.
    ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
    ASSERT_TRUE(waitFor(door.sysop, "welcomes you to", "any key to continue")) << callerScreen();
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(hostScreenRow(door.sysop, row), hostScreenRow(door.caller, row)) << row;
    termios during;
    ASSERT_TRUE(hostModes(door.proc.sysop.slaveFd, during));
    EXPECT_FALSE(during.c_lflag & (ECHO | ICANON)) << "the sysop's terminal is raw while the door runs";
    passWelcome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitFor(door.sysop, "ClayVorantis - Node 1")) << callerScreen();
    std::string status = hostScreenRow(door.sysop, 25) + std::string(80, ' ');
    EXPECT_EQ(status.substr(0, 29), "JOHN SMITH" + std::string(19, ' '));
    EXPECT_EQ(status.substr(29, 21), "ClayVorantis - Node 1");
    EXPECT_EQ(status.substr(69, 3), "44:") << status;
    ASSERT_TRUE(waitFor(door.sysop, "simulation")) << callerScreen();

    playFromInstructions();
    if (HasFatalFailure()) return;
    expectFiveWholeLines();
    EXPECT_TRUE(hostScreenRowOf(door.sysop, "Thanks for playing Clayvorantis John Smith")) << callerScreen();

    // The caller's stream: colour first, the title, the game's own colours,
    // then a form feed for each clear; CR LF line ends; cursor positions.
    const std::string& bytes = door.caller.bytes;
    EXPECT_EQ(bytes.rfind("\x1b[0;37m\x1b[40m\r\n", 0), 0u) << bytes.substr(0, 40);
    size_t welcome = bytes.find("welcomes you to");
    EXPECT_LT(bytes.find("\x1b[40m\x1b[0;36m\x0c"), welcome);
    // Welcome, instructions, scoring, rankings, start level, the level's
    // screen, five rounds, rankings, farewell.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x0c'), 13);
    EXPECT_TRUE(onlyCrLfLineEnds(bytes));
    EXPECT_NE(bytes.find("\x1b[2;20fTotal Score:  0\r\n\x1b[3;20fCurrent Avg: "), std::string::npos);
    std::vector<std::string> colours = colourSequences(bytes);
    EXPECT_TRUE(std::all_of(colours.begin(), colours.end(),
                            [](const std::string& c) { return c == "0;37" || c == "40" || c == "0;36"; }));
    // Nothing of the sysop's screen reached the caller.
    for (const char* local : {"Com port information", "ClayVorantis - Node", "Fossil", "\x1b[?25"})
        EXPECT_EQ(bytes.find(local), std::string::npos) << local;

    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), ranksAfterOneGame);
    termios after;
    ASSERT_TRUE(hostModes(door.proc.sysop.slaveFd, after));
    EXPECT_TRUE(hostSameModes(door.proc.sysop.modesBefore, after));
    EXPECT_EQ(hostReadFile(dir, "door-stderr.txt"), "");
}

TEST_F(RemoteGame, CallerOnTheHostsTerminalGetsOnlyTheGame) {
    // Plain text for this caller: graphics 0 and no COLOR1.
    std::vector<std::string> control = rbbsControl;
    control.pop_back();
    ASSERT_TRUE(makeFolder(control));
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith", "0", "45"));
    ASSERT_TRUE(start(RemoteLine::hostPty));

    ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
    termios during;
    ASSERT_TRUE(hostModes(door.proc.caller.slaveFd, during));
    EXPECT_FALSE(during.c_lflag & (ECHO | ICANON)) << "the line is raw while the door runs";
    passWelcome();
    if (HasFatalFailure()) return;
    playFromInstructions();
    if (HasFatalFailure()) return;
    expectFiveWholeLines();

    // The local screen stayed off the caller's terminal: no drawing of its
    // own, no summary, no status line, and no colour for a plain caller.
    const std::string& bytes = door.caller.bytes;
    EXPECT_EQ(bytes.rfind("\r\nGateWright", 0), 0u) << bytes.substr(0, 40);
    for (const char* local : {"\x1b[?", "\x1b[H", "\x1b[2J", "\x1b[0m", "Com port information",
                              "ClayVorantis - Node", "Fossil", "ANSI-BBS"})
        EXPECT_EQ(bytes.find(local), std::string::npos) << local;
    EXPECT_TRUE(colourSequences(bytes).empty());
    EXPECT_NE(bytes.find("\x1b[2;20fTotal Score:  0\r\n"), std::string::npos);
    EXPECT_TRUE(onlyCrLfLineEnds(bytes));

    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), ranksAfterOneGame);
    termios after;
    ASSERT_TRUE(hostModes(door.proc.caller.slaveFd, after));
    EXPECT_TRUE(hostSameModes(door.proc.caller.modesBefore, after));
}

}  // namespace
