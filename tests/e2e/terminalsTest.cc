// The programs on terminals as sysops have them: none at all (standard input
// from /dev/null, no controlling terminal), an 80x24 window, one too small
// for the game; read back through the terminal emulator.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/remoteFixture.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

const int waitMs = 5000;

const std::vector<std::string> control = {"SYSOPFIRST ORVEL", "SYSOPLAST VARNE", "BBSNAME MYBBS",
                                          "BBSTYPE RBBS",     "COMPORT 1",       "COLOR1"};

struct Terminals : ::testing::Test {
    std::string dir;
    HostSession s;
    void SetUp() override {
        dir = hostDoorFolder(control);
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        hostClose(s);
        hostRemoveTree(dir);
    }
    std::string screen() { return hostScreenText(s.caller); }
    // Reads until the screen's rows, joined without their line ends (so
    // words wrapped at a narrow terminal's edge join up again), hold text.
    bool waitJoined(const HostScreen& side, const std::string& text) {
        for (long long deadline = hostNowMs() + waitMs;; hostPump(s, 5)) {
            if (joined(side).find(text) != std::string::npos) return true;
            if (hostNowMs() >= deadline || s.proc.exited) return false;
        }
    }
    static std::string joined(const HostScreen& side, const std::string& between = " ") {
        std::string all;
        for (int row = 1; row <= side.rows; ++row) all += hostScreenRow(side, row) + between;
        return all;
    }
};

struct HeadlessCase {
    std::vector<std::string> args;
    const char* reason;
};

TEST_F(Terminals, WithoutATerminalEachProgramSaysSoAndEnds) {
    const std::string dorinfo = hostDosText({"MYBBS", "ORVEL", "VARNE", "COM0", "0 BAUD", "0", "OLD", "NAME"});
    hostWriteFile(dir, "dorinfo.def", dorinfo);
    const HeadlessCase cases[] = {
        {{RANGEDOOR_PATH, "/L"}, "rangedoor: a local game (/L) is played on a terminal, and there is none"},
        {{RANGEDOOR_PATH, "/S"}, "rangedoor: a local game (/S) is played on a terminal, and there is none"},
        {{CTLEDIT_PATH}, "ctledit: edits CLAYV.CTL on a terminal, and there is none"},
        {{LOCALENTRY_PATH}, "localentry: asks for the names on a terminal, and there is none"},
    };
    for (const HeadlessCase& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        HostDoor door;
        HostDoorStart start = hostHeadless(c.args, dir, HostLine::none);
        start.errorFile = dir + "/stderr.txt";
        ASSERT_TRUE(hostStart(door, start));
        EXPECT_EQ(hostWaitExit(door, waitMs), 30);
        std::string said = hostReadFile(dir, "stderr.txt");
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        hostClose(door);
    }
    EXPECT_EQ(hostReadFile(dir, "dorinfo.def"), dorinfo);

    // Without its file and without a terminal localentry makes none: the
    // names cannot be asked for.
    hostWriteFile(dir, "stderr.txt", "");
    std::remove((dir + "/dorinfo.def").c_str());
    HostDoor door;
    HostDoorStart start = hostHeadless({LOCALENTRY_PATH}, dir, HostLine::none);
    start.errorFile = dir + "/stderr.txt";
    ASSERT_TRUE(hostStart(door, start));
    EXPECT_EQ(hostWaitExit(door, waitMs), 30);
    EXPECT_EQ(hostReadFile(dir, "stderr.txt").rfind("localentry: asks for the names on a terminal, and there is none", 0), 0u);
    EXPECT_EQ(hostReadFile(dir, "dorinfo.def"), "<missing>");
    hostClose(door);
}

// The usual default window: the game's screen on rows 1 to 23, the status
// line on row 24.
TEST_F(Terminals, AnEightyByTwentyFourTerminalShowsTheStatusLineOnItsLastRow) {
    ASSERT_TRUE(hostStartLocal(s, {RANGEDOOR_PATH, "/S"}, dir, 24, 80));
    ASSERT_TRUE(hostWaitText(s, s.caller, "any key to continue", 15000)) << screen();
    // The status line comes with the first key the game takes.
    hostPump(s, 100);
    hostSend(s, " ");
    ASSERT_TRUE(hostWaitText(s, s.caller, "ClayVorantis - Node", waitMs)) << screen();
    ASSERT_TRUE(hostWaitText(s, s.caller, "simulation", waitMs)) << screen();
    std::string status = hostScreenRow(s.caller, 24);
    EXPECT_EQ(status.substr(0, 11), "ORVEL VARNE") << screen();
    EXPECT_NE(status.find("ClayVorantis - Node 0"), std::string::npos) << screen();
    // The instructions, the game's longest screen, stay whole above it.
    EXPECT_EQ(hostScreenRowOf(s.caller, "This game is a simulation"), 2) << screen();
    EXPECT_EQ(hostScreenRowOf(s.caller, "any key to continue"), 21) << screen();
    hostSend(s, "\x03");
    EXPECT_EQ(hostWaitExit(s, waitMs), 130);
    EXPECT_TRUE(hostTermiosSane(s.proc.caller));
}

TEST_F(Terminals, ALocalGameOnATerminalTooSmallIsRefusedInPlainWords) {
    ASSERT_TRUE(hostStartLocal(s, {RANGEDOOR_PATH, "/S"}, dir, 10, 40));
    EXPECT_EQ(hostWaitExit(s, waitMs), 30);
    hostPump(s, 100);
    std::string text = screen();
    // The note stays whole above the reason, which the terminal wraps at 40
    // columns (joined again it says it whole).
    EXPECT_NE(joined(s.caller).find("This screen needs a terminal of 80 columns and 24 rows; this one shows 40x10."),
              std::string::npos)
        << text;
    EXPECT_NE(joined(s.caller, "").find("needs a terminal of at least 80 columns and 24 rows; this one shows 40x10"),
              std::string::npos)
        << text;
    EXPECT_TRUE(hostTermiosSane(s.proc.caller));
    EXPECT_TRUE(s.caller.cursorVisible);
}

// A caller's door: the caller plays whatever the sysop's window is; a window
// too small for the mirror shows a note instead, and the mirror comes back
// whole when the window is made large enough.
TEST_F(Terminals, ACallersDoorShowsATooSmallSysopWindowANoteAndTheMirrorOnceLarger) {
    hostWriteFile(dir, "DORINFO1.DEF", remote::dorinfo("JOHN", "SMITH", "1", "60"));
    std::vector<std::string> args = {RANGEDOOR_PATH, "1"};
    HostDoorStart start = remote::remoteStart(remote::RemoteLine::socketOnStdio, args, dir);
    start.sysopRows = 10;
    start.sysopCols = 40;
    ASSERT_TRUE(hostSessionStart(s, start));
    ASSERT_TRUE(hostWaitText(s, s.caller, "any key to continue", 15000)) << hostScreenText(s.caller);
    ASSERT_TRUE(waitJoined(s.sysop, "needs a terminal of 80 columns and 24 rows; this one shows 40x10."))
        << hostScreenText(s.sysop);
    EXPECT_EQ(hostScreenRowOf(s.sysop, "welcomes you to"), 0) << hostScreenText(s.sysop);

    hostResize(s.proc.sysop, 25, 80);
    s.sysop.rows = 25;
    s.sysop.cols = 80;
    vterm_set_size(s.sysop.vt, 25, 80);
    ASSERT_TRUE(hostWaitText(s, s.sysop, "welcomes you to", waitMs)) << hostScreenText(s.sysop);
    EXPECT_EQ(hostScreenRowOf(s.sysop, "this one shows"), 0) << hostScreenText(s.sysop);
    // The caller's game goes on, and with the key it takes the status line
    // comes on the mirror's last row.
    hostSend(s, " ");
    EXPECT_TRUE(hostWaitText(s, s.caller, "simulation", waitMs)) << hostScreenText(s.caller);
    ASSERT_TRUE(hostWaitText(s, s.sysop, "JOHN SMITH", waitMs)) << hostScreenText(s.sysop);
    EXPECT_EQ(hostScreenRow(s.sysop, 25).substr(0, 10), "JOHN SMITH") << hostScreenText(s.sysop);
}

// The door's /L on a UTF-8 terminal: the player typed as "jörg doe" is
// Jörg Doe in the rankings, one column per letter.
TEST_F(Terminals, AUtfEightNameTypedAtTheDoorsLocalPromptIsThePlayersName) {
    ASSERT_TRUE(hostStartLocal(s, {RANGEDOOR_PATH, "/L"}, dir));
    ASSERT_TRUE(hostWaitText(s, s.caller, "Please enter your first name:", waitMs)) << screen();
    hostSend(s, "j\xc3\xb6rg\r");
    ASSERT_TRUE(hostWaitText(s, s.caller, "Please enter your last name:", waitMs)) << screen();
    hostSend(s, "d\xc3\xb6" "e\r");
    for (const char* next : {"simulation", "scoring goes", "Rankings"}) {
        ASSERT_TRUE(hostWaitText(s, s.caller, "any key to continue", 15000)) << screen();
        hostPump(s, 100);
        hostSend(s, " ");
        ASSERT_TRUE(hostWaitText(s, s.caller, next, waitMs)) << screen();
    }
    ASSERT_TRUE(hostWaitText(s, s.caller, "J\xc3\xb6rg D\xc3\xb6" "e", waitMs)) << screen();
    int row = hostScreenRowOf(s.caller, "J\xc3\xb6rg D\xc3\xb6" "e");
    // Score, name and title in their columns: the title starts where the
    // heading's does.
    std::string line = hostScreenRow(s.caller, row);
    EXPECT_EQ(line, "        0     J\xc3\xb6rg D\xc3\xb6" "e                      Chump") << screen();
    hostSend(s, "\x03");
    EXPECT_EQ(hostWaitExit(s, waitMs), 130);
}

// A UTF-8 terminal: the name typed there is shown as typed and stored as PC
// characters, one per letter.
TEST_F(Terminals, AUtfEightNameTypedAtLocalentryIsStoredInThePcSet) {
    std::string dorinfo = hostDosText({"MYBBS", "ORVEL", "VARNE", "COM0", "0 BAUD", "0", "OLD", "NAME", "TOWN"});
    hostWriteFile(dir, "dorinfo.def", dorinfo);
    ASSERT_TRUE(hostStartLocal(s, {LOCALENTRY_PATH}, dir));
    ASSERT_TRUE(hostWaitText(s, s.caller, "Enter your FIRST Name -->", waitMs)) << screen();
    hostSend(s, "j\xc3\xb6rg\r");
    ASSERT_TRUE(hostWaitText(s, s.caller, "Enter your LAST Name  -->", waitMs)) << screen();
    EXPECT_EQ(hostScreenRow(s.caller, 4), "Enter your FIRST Name -->j\xc3\xb6rg");
    hostSend(s, "m\xc3\xbcller-\xc3\x85S\r");
    EXPECT_EQ(hostWaitExit(s, waitMs), 0);
    std::string expected = dorinfo;
    expected.replace(expected.find("OLD\r\nNAME"), 9, "J\x94rg\r\nM\x81ller-\x8fs");
    EXPECT_EQ(hostReadFile(dir, "dorinfo.def"), expected);
}

}  // namespace
