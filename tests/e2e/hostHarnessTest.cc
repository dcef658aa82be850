// The host harness itself, on small shell scripts: what the door tests rely on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

struct HostHarnessTest : ::testing::Test {
    HostSession s;
    std::string dir;
    void SetUp() override { dir = hostTempDir(); ASSERT_FALSE(dir.empty()); }
    void TearDown() override {
        hostClose(s);
        hostRemoveTree(dir);
    }
    bool sh(const std::string& script, int rows = 26, int cols = 80,
            const std::vector<std::string>& env = {}) {
        return hostStartLocal(s, {"/bin/sh", "-c", script}, dir, rows, cols, env);
    }
};

TEST_F(HostHarnessTest, ReadsPositionedColouredUtf8TextBack) {
    // Cursor positioning, colour and a code page glyph (U+2592) in the middle.
    ASSERT_TRUE(sh("printf '\\033[2J\\033[3;5H\\033[1;36mab\\342\\226\\222c\\033[0m  \\033[10;1Hend'; "
                   "read x"));
    ASSERT_TRUE(hostWaitText(s, s.caller, "end", 5000));
    EXPECT_EQ(hostScreenRow(s.caller, 3), "    ab\u2592c");
    EXPECT_EQ(hostScreenRow(s.caller, 10), "end");
    EXPECT_EQ(hostScreenRow(s.caller, 1), "");
    int row = 0, col = 0;
    hostScreenCursor(s.caller, row, col);
    EXPECT_EQ(row, 10);
    EXPECT_EQ(col, 4);
    EXPECT_NE(hostScreenText(s.caller).find("ab\u2592c\n"), std::string::npos);
    EXPECT_FALSE(hostWaitText(s, s.caller, "never shown", 100));
    hostSend(s, "\n");
    EXPECT_EQ(hostWaitExit(s, 5000), 0);
}

TEST_F(HostHarnessTest, GivesSizeWorkDirAndEnvironment) {
    ASSERT_TRUE(sh("printf '%s %s %s|' \"$(stty size)\" \"$TERM\" \"$EXTRA\"; pwd", 30, 100,
                   {"EXTRA=given"}));
    EXPECT_EQ(hostWaitExit(s, 5000), 0);
    EXPECT_EQ(hostScreenRow(s.caller, 1), "30 100 xterm-256color given|" + dir);
}

TEST_F(HostHarnessTest, TypedBytesReachTheProgram) {
    ASSERT_TRUE(sh("read a; echo \"got:$a\"; exit 7"));
    hostSend(s, "hello\r");
    EXPECT_EQ(hostWaitExit(s, 5000), 7);
    EXPECT_NE(hostScreenText(s.caller).find("got:hello"), std::string::npos);
}

TEST_F(HostHarnessTest, ExitCodesOfSignals) {
    // Ctrl-C typed reaches the foreground program as SIGINT.
    ASSERT_TRUE(sh("echo ready; exec sleep 30"));
    ASSERT_TRUE(hostWaitText(s, s.caller, "ready", 5000));
    hostPump(s, 100);
    hostSend(s, "\x03");
    EXPECT_EQ(hostWaitExit(s, 5000), 130);
    hostClose(s);

    ASSERT_TRUE(sh("exec sleep 30"));
    hostPump(s, 50);
    kill(s.proc.pid, SIGTERM);
    EXPECT_EQ(hostWaitExit(s, 5000), 143);
}

TEST_F(HostHarnessTest, TimeoutKillsTheChild) {
    ASSERT_TRUE(sh("exec sleep 30"));
    EXPECT_EQ(hostWaitExit(s, 200), -1);
    EXPECT_TRUE(s.proc.exited);
    EXPECT_EQ(s.proc.exitCode, 128 + SIGKILL);
}

TEST_F(HostHarnessTest, TermiosStateOfTheTerminal) {
    // A program that leaves raw mode on is caught; one that restores it is not.
    ASSERT_TRUE(sh("stty raw -echo; echo raw"));
    EXPECT_EQ(hostWaitExit(s, 5000), 0);
    EXPECT_FALSE(hostTermiosSane(s.proc.caller));
    hostClose(s);

    ASSERT_TRUE(sh("stty raw -echo; stty sane; echo ok"));
    EXPECT_EQ(hostWaitExit(s, 5000), 0);
    EXPECT_TRUE(hostTermiosSane(s.proc.caller));
}

TEST_F(HostHarnessTest, KeepsRawOutputAndCursorVisibility) {
    ASSERT_TRUE(sh("printf 'x\\033[?25l'"));
    EXPECT_EQ(hostWaitExit(s, 5000), 0);
    EXPECT_EQ(s.caller.bytes, "x\033[?25l");
    EXPECT_FALSE(s.caller.cursorVisible);
}

TEST_F(HostHarnessTest, MissingProgramDoesNotStart) {
    EXPECT_FALSE(hostStartLocal(s, {dir + "/no-such-program"}, dir));
    EXPECT_FALSE(hostStartLocal(s, {"/bin/sh"}, dir + "/no-such-folder"));
}

// A socket inherited on descriptor 5 as the caller's line, the sysop's pty on
// 0, 1 and 2 and as the controlling terminal, and one more inherited pipe.
TEST_F(HostHarnessTest, CallerSocketOnADescriptorBesideTheSysopsTerminal) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    HostDoorStart start;
    start.args = {"/bin/sh", "-c",
                 "printf 'to-caller' >&5; printf 'extra' >&7; exec 7>&-; stty size </dev/tty; "
                 "IFS= read -r x <&5; printf 'got:%s|' \"$x\"; echo oops >&2"};
    start.dir = dir;
    start.caller = HostLine::socket;
    start.callerFd = 5;
    start.sysop = true;
    start.sysopRows = 30;
    start.control = HostControl::sysop;
    start.inherit = {{pipeFds[1], 7}};
    ASSERT_TRUE(hostSessionStart(s, start));
    close(pipeFds[1]);
    ASSERT_TRUE(hostWaitBytes(s, s.caller, "to-caller", 5000));
    ASSERT_TRUE(hostWaitText(s, s.sysop, "30 80", 5000)) << hostScreenText(s.sysop);
    EXPECT_TRUE(hostSend(s, "line\n"));
    EXPECT_EQ(hostWaitExit(s, 5000), 0);
    EXPECT_EQ(s.caller.bytes, "to-caller");
    EXPECT_EQ(hostScreenRow(s.sysop, 2), "got:line|oops");
    char extra[16] = {};
    EXPECT_EQ(read(pipeFds[0], extra, sizeof extra), 5);
    EXPECT_STREQ(extra, "extra");
    close(pipeFds[0]);
}

// Headless: no controlling terminal at all; standard error to the host's log;
// the host's hang-up is the line's end of file.
TEST_F(HostHarnessTest, HeadlessSocketCallerAndHangUp) {
    HostDoorStart start = hostHeadless({"/bin/sh", "-c",
                                        "if (: </dev/tty) 2>/dev/null; then echo tty; else echo no-tty; fi; "
                                        "echo oops >&2; cat >/dev/null; exit 3"},
                                       "");
    ASSERT_TRUE(hostSessionStart(s, start));
    ASSERT_TRUE(hostWaitBytes(s, s.caller, "no-tty\n", 5000)) << s.caller.bytes;
    hostPump(s, 50);
    EXPECT_FALSE(s.proc.exited);
    hostHangUp(s);
    EXPECT_EQ(hostWaitExit(s, 5000), 3);
    EXPECT_EQ(hostDoorLog(s.proc), "oops\n");
    hostClose(s);
    hostClose(s);  // twice is harmless
}

// The caller's pty in raw mode on standard input and output, as some hosts
// leave it, while the sysop's pty is the controlling terminal; the modes of
// both ends are read before and after.
TEST_F(HostHarnessTest, RawCallerPtyWithTheSysopsTerminalControlling) {
    HostDoorStart start;
    start.args = {"/bin/sh", "-c", "stty size; stty size </dev/tty; stty -F /dev/tty raw; printf done"};
    start.callerRaw = true;
    start.callerRows = 30;
    start.callerCols = 100;
    start.sysop = true;
    start.control = HostControl::sysop;
    ASSERT_TRUE(hostSessionStart(s, start, hostLocalTerminal));
    EXPECT_FALSE(s.proc.caller.modesBefore.c_lflag & ICANON);
    EXPECT_TRUE(s.proc.sysop.modesBefore.c_lflag & ICANON);
    EXPECT_EQ(hostWaitExit(s, 5000), 0);
    // Raw: no CR added to the line ends.
    EXPECT_EQ(s.caller.bytes, "30 100\n26 80\ndone");
    EXPECT_TRUE(hostModesRestored(s.proc.caller));
    EXPECT_FALSE(hostModesRestored(s.proc.sysop));
    EXPECT_FALSE(hostTermiosSane(s.proc.sysop));
}

}  // namespace
