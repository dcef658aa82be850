// The harness itself, on small shell scripts: what the game tests rely on.
#include <gtest/gtest.h>

#include "tests/e2e/ptyHarness.h"

namespace {

// Each test gets its own session and folder. TearDown ends the child before it removes the folder
// the child runs in; a test that has closed the session itself does no harm, as ptyClose may be
// called twice.
struct PtyHarnessTest : ::testing::Test {
    PtySession s;
    std::string dir;
    void SetUp() override { dir = makeTempDir(); ASSERT_FALSE(dir.empty()); }
    void TearDown() override {
        ptyClose(s);
        removeTree(dir);
    }
    bool sh(const std::string& script, int rows = 26, int cols = 80,
            const std::vector<std::string>& env = {}) {
        return ptyStart(s, {"/bin/sh", "-c", script}, dir, rows, cols, env);
    }
};

TEST_F(PtyHarnessTest, ReadsPositionedColouredUtf8TextBack) {
    // Cursor positioning, colour and a code page glyph (U+2592) in the middle.
    ASSERT_TRUE(sh("printf '\\033[2J\\033[3;5H\\033[1;36mab\\342\\226\\222c\\033[0m  \\033[10;1Hend'; "
                   "read x"));
    // "end" is printed last, so once it shows, the rows above it are drawn too.
    ASSERT_TRUE(ptyWaitForText(s, "end", 5000));
    // Text placed at column 5 has four blanks before it; the two blanks printed after the colour
    // reset are trimmed.
    EXPECT_EQ(ptyRow(s, 3), "    ab\u2592c");
    EXPECT_EQ(ptyRow(s, 10), "end");
    EXPECT_EQ(ptyRow(s, 1), "");
    int row = 0, col = 0;
    ptyCursor(s, row, col);
    EXPECT_EQ(row, 10);
    // "end" fills columns 1 to 3, which leaves the cursor on 4.
    EXPECT_EQ(col, 4);
    EXPECT_NE(ptyScreen(s).find("ab\u2592c\n"), std::string::npos);
    // The shell still waits in read, so this runs into the timeout rather than the child's end.
    EXPECT_FALSE(ptyWaitForText(s, "never shown", 100));
    ptySend(s, "\n");
    EXPECT_EQ(ptyWaitExit(s, 5000), 0);
}

TEST_F(PtyHarnessTest, GivesSizeWorkDirAndEnvironment) {
    ASSERT_TRUE(sh("printf '%s %s %s|' \"$(stty size)\" \"$TERM\" \"$EXTRA\"; pwd", 30, 100,
                   {"EXTRA=given"}));
    EXPECT_EQ(ptyWaitExit(s, 5000), 0);
    EXPECT_EQ(ptyRow(s, 1), "30 100 xterm-256color given|" + dir);
}

TEST_F(PtyHarnessTest, TypedBytesReachTheProgram) {
    ASSERT_TRUE(sh("read a; echo \"got:$a\"; exit 7"));
    // Enter sends CR; the terminal's normal input mode turns it into the newline that ends read.
    ptySend(s, "hello\r");
    EXPECT_EQ(ptyWaitExit(s, 5000), 7);
    EXPECT_NE(ptyScreen(s).find("got:hello"), std::string::npos);
}

TEST_F(PtyHarnessTest, ExitCodesOfSignals) {
    // Ctrl-C typed reaches the foreground program as SIGINT.
    ASSERT_TRUE(sh("echo ready; exec sleep 30"));
    ASSERT_TRUE(ptyWaitForText(s, "ready", 5000));
    // "ready" comes before the exec, so this gives sleep time to replace the shell and take the
    // signal itself: 128 + 2 = 130.
    ptyPump(s, 100);
    ptySend(s, "\x03");
    EXPECT_EQ(ptyWaitExit(s, 5000), 130);
    ptyClose(s);

    ASSERT_TRUE(sh("exec sleep 30"));
    ptyPump(s, 50);
    kill(s.pid, SIGTERM);
    EXPECT_EQ(ptyWaitExit(s, 5000), 143);
}

TEST_F(PtyHarnessTest, TimeoutKillsTheChild) {
    ASSERT_TRUE(sh("exec sleep 30"));
    // The call reports the timeout as -1, while exitCode keeps how the child ended, 128 + 9 = 137.
    EXPECT_EQ(ptyWaitExit(s, 200), -1);
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.exitCode, 128 + SIGKILL);
}

TEST_F(PtyHarnessTest, TermiosStateOfTheTerminal) {
    // A program that leaves raw mode on is caught; one that restores it is not.
    ASSERT_TRUE(sh("stty raw -echo; echo raw"));
    EXPECT_EQ(ptyWaitExit(s, 5000), 0);
    // The child is gone by now; the modes are still readable because the session holds slaveFd
    // open.
    EXPECT_FALSE(ptyTermiosSane(s));
    ptyClose(s);

    ASSERT_TRUE(sh("stty raw -echo; stty sane; echo ok"));
    EXPECT_EQ(ptyWaitExit(s, 5000), 0);
    EXPECT_TRUE(ptyTermiosSane(s));
}

TEST_F(PtyHarnessTest, KeepsRawOutputAndCursorVisibility) {
    ASSERT_TRUE(sh("printf 'x\\033[?25l'"));
    EXPECT_EQ(ptyWaitExit(s, 5000), 0);
    // The emulator consumes the hide-cursor sequence, but output keeps its bytes.
    EXPECT_EQ(s.output, "x\033[?25l");
    EXPECT_FALSE(s.cursorVisible);
}

TEST_F(PtyHarnessTest, MissingProgramDoesNotStart) {
    EXPECT_FALSE(ptyStart(s, {dir + "/no-such-program"}, dir));
    EXPECT_FALSE(ptyStart(s, {"/bin/sh"}, dir + "/no-such-folder"));
}

}  // namespace
