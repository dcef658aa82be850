// The exit chain, the terminal and the keyboard in a child process on a
// pseudo-terminal: the parent types, watches what the child reports through a
// pipe, and compares the terminal's modes before and after the child's end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <string>

#include "codec/screen.h"
#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "platform/keyboard.h"
#include "platform/posix/posixShared.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "platform/waitInput.h"

namespace {

enum class Ending {
    exitCode,        // exitProgram(7)
    nestedExit,      // the newest handler calls exitProgram(9) itself
    terminate,       // SIGTERM while waiting for a key
    hangUp,          // SIGHUP without a caller's line
    interrupt,       // Ctrl-C typed on the terminal
    crash,           // SIGSEGV
    uncaught,        // std::terminate
    hangUpWithLine,  // SIGHUP with a line: noted, then an orderly end
    shellTerminate,  // SIGTERM while the sysop's shell runs
    keys,            // reports keys until 'q'
    readLine,        // reports one line read with echo
    idleWait,        // waits 300 ms for input that does not come, and reports its wake-ups
    prompt,          // a local line prompt, answered after two seconds; reports its wake-ups
    rows43,          // asks the terminal for 43 rows and reports what it shows
    suspend,         // hands the terminal back and takes it again
    lineOnTerminal,  // the caller's line is expected on the terminal itself
    lineDecidedLate, // the same, said only after the terminal was started, as the door says it
};

int reportFd = -1;
ExitHandler replacedByFirst = nullptr;
ExitHandler replacedBySecond = nullptr;
bool secondEndsProgram = false;

void report(const std::string& text) {
    if (::write(reportFd, text.data(), text.size()) < 0) _exit(98);
}

// Every time this process has given the processor back so far (blocked in a
// wait), as the kernel counts it.
long wakeUps() {
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

void reportWakeUps(long since) { report("{" + std::to_string(wakeUps() - since) + "}"); }

void firstHandler() {
    exitSetHandler(replacedByFirst);
    report("1");
}

void secondHandler() {
    exitSetHandler(replacedBySecond);
    report("2");
    if (secondEndsProgram) exitProgram(9);
}

void waitForGo(int goFd) {
    char go = 0;
    if (::read(goFd, &go, 1) != 1) _exit(97);
}

[[noreturn]] void runChild(Ending ending, int goFd) {
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    waitForGo(goFd);
    exitChainStart();
    screenReset(25);
    screenWriteText("READY");
    if (ending == Ending::lineOnTerminal) lineSetRemoteCaller(true);
    bool present = terminalStart();
    if (ending == Ending::lineOnTerminal && !present && !terminalPresent()) report("h");
    else if (!present) _exit(96);
    if (ending == Ending::lineDecidedLate) {
        lineSetRemoteCaller(true);
        if (!terminalPresent()) report("h");
    }
    replacedByFirst = exitSetHandler(firstHandler);
    replacedBySecond = exitSetHandler(secondHandler);
    report("S");
    waitForGo(goFd);
    switch (ending) {
    case Ending::exitCode:
        exitProgram(7);
    case Ending::nestedExit:
        secondEndsProgram = true;
        exitProgram(7);
    case Ending::terminate:
        kill(getpid(), SIGTERM);
        keyboardReadKey();
        break;
    case Ending::hangUp:
        kill(getpid(), SIGHUP);
        waitForInput(-1);
        break;
    case Ending::interrupt:
        keyboardReadKey();
        break;
    case Ending::crash:
        // The crash handler does not draw: the screen is what the last flush drew.
        terminalFlush();
        raise(SIGSEGV);
        break;
    case Ending::uncaught:
        std::terminate();
    case Ending::hangUpWithLine: {
        int line[2];
        if (pipe(line) != 0) _exit(95);
        posixLineFd = line[0];
        kill(getpid(), SIGHUP);
        waitForInput(-1);
        report(posixLineHungUp ? "H" : "-");
        exitProgram(0);
    }
    case Ending::shellTerminate: {
        // The shell (cat on the terminal) would run for ever: SIGTERM comes
        // while the door waits for it, which passes it on as a hang-up,
        // waits for the shell's end and then ends in order.
        pid_t door = getpid();
        if (fork() == 0) {
            usleep(300000);
            kill(door, SIGTERM);
            _exit(0);
        }
        shellRun("/bin/cat");
        report("R");
        keyboardReadKey();
        break;
    }
    case Ending::keys:
        for (;;) {
            uint8_t key = keyboardReadKey();
            report(std::string(1, static_cast<char>(key)));
            if (key == 'q') exitProgram(0);
        }
    case Ending::readLine: {
        std::string line = keyboardReadLine(5);
        report("[" + line + "]" + screenRowText(1).substr(0, 12) + "@" +
               std::to_string(screenWhereX()) + "," + std::to_string(screenWhereY()));
        exitProgram(0);
    }
    case Ending::suspend:
        terminalSuspend();
        report("s");
        waitForGo(goFd);
        terminalResume();
        report("r");
        waitForGo(goFd);
        exitProgram(0);
    case Ending::lineOnTerminal:
    case Ending::lineDecidedLate:
        screenWriteText("MORE");
        clockSleepMs(1);
        exitProgram(0);
    case Ending::prompt: {
        long before = wakeUps();
        std::string line = keyboardReadLine(30);
        reportWakeUps(before);
        report("[" + line + "]");
        exitProgram(0);
    }
    case Ending::rows43: {
        int before = terminalRows();
        int after = terminalRequestRows(43);
        report(std::to_string(before) + ">" + std::to_string(after));
        exitProgram(0);
    }
    case Ending::idleWait: {
        long before = wakeUps();
        waitForInput(clockMicros() + 300000);
        reportWakeUps(before);
        report("W");
        exitProgram(0);
    }
    }
    _exit(99);
}

struct Child {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;      // the parent's own hold on the terminal, to read its modes
    int go = -1;
    int reportIn = -1;
    std::string output;  // what the child drew on the terminal
    std::string reported;
    bool reportClosed = false;
    int status = 0;
    struct rusage usage = {};
    struct termios before = {}, during = {}, after = {};
};

// Reads the terminal and the report pipe until done() or timeoutMs.
template <typename Done>
bool pump(Child& child, Done done, int timeoutMs) {
    int64_t giveUp = clockMicros() + timeoutMs * 1000LL;
    while (!done()) {
        int64_t left = (giveUp - clockMicros()) / 1000;
        if (left <= 0) return false;
        struct pollfd fds[2] = {{child.master, POLLIN, 0}, {child.reportIn, POLLIN, 0}};
        int count = child.reportClosed ? 1 : 2;
        if (poll(fds, count, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(child.master, buffer, sizeof buffer);
            if (n > 0) child.output.append(buffer, static_cast<size_t>(n));
        }
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP))) {
            ssize_t n = ::read(child.reportIn, buffer, sizeof buffer);
            if (n > 0) {
                child.reported.append(buffer, static_cast<size_t>(n));
            } else {
                child.reportClosed = true;
            }
        }
    }
    return true;
}

void sendGo(Child& child) { ASSERT_EQ(::write(child.go, "g", 1), 1); }

void typeKeys(Child& child, const std::string& keys) {
    ASSERT_EQ(::write(child.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

// Starts the child on a new terminal of the given rows and waits until its
// terminal is started.
void start(Child& child, Ending ending, int rows = 25) {
    int go[2], reportPipe[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(reportPipe), 0);
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = 80;
    child.pid = forkpty(&child.master, nullptr, nullptr, &size);
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        close(go[1]);
        close(reportPipe[0]);
        reportFd = reportPipe[1];
        runChild(ending, go[0]);
    }
    close(go[0]);
    close(reportPipe[1]);
    child.go = go[1];
    child.reportIn = reportPipe[0];
    child.slave = ::open(ptsname(child.master), O_RDWR | O_NOCTTY);
    ASSERT_GE(child.slave, 0);
    ASSERT_EQ(tcgetattr(child.slave, &child.before), 0);
    sendGo(child);
    ASSERT_TRUE(pump(child, [&] { return child.reported.find('S') != std::string::npos; }, 10000))
        << "the child did not start its terminal; output: " << child.output;
    ASSERT_EQ(tcgetattr(child.slave, &child.during), 0);
}

// Lets the child go on to its end (unless it goes there by itself) and
// collects everything.
void finish(Child& child, bool go = true) {
    if (go) sendGo(child);
    bool ended = pump(child, [&] { return child.reportClosed; }, 10000);
    if (!ended) kill(child.pid, SIGKILL);
    EXPECT_TRUE(ended) << "the child did not end";
    wait4(child.pid, &child.status, 0, &child.usage);
    // What the child wrote last is still in the terminal.
    pump(child, [] { return false; }, 100);
    EXPECT_EQ(tcgetattr(child.slave, &child.after), 0);
    close(child.master);
    close(child.slave);
    close(child.go);
    close(child.reportIn);
}

bool sameModes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct EndingCase {
    const char* name;
    Ending ending;
    const char* typed;   // typed once the terminal is started
    bool bySignal;
    int code;            // exit code, or the signal that ended the child
    const char* reported;
};

const EndingCase endingCases[] = {
    {"exitProgram", Ending::exitCode, "", false, 7, "S21"},
    {"exitProgram inside a handler", Ending::nestedExit, "", false, 9, "S2"},
    {"SIGTERM", Ending::terminate, "", false, 128 + SIGTERM, "S21"},
    {"SIGHUP without a line", Ending::hangUp, "", false, 128 + SIGHUP, "S21"},
    {"Ctrl-C", Ending::interrupt, "\x03", false, 128 + SIGINT, "S21"},
    {"SIGHUP with a line", Ending::hangUpWithLine, "", false, 0, "SH21"},
    {"SIGTERM in the sysop's shell", Ending::shellTerminate, "", false, 128 + SIGTERM, "SR21"},
    // A crash runs no handler (they are not safe in a signal handler) but
    // still gives the terminal back.
    {"crash", Ending::crash, "", true, SIGSEGV, "S"},
    {"uncaught error", Ending::uncaught, "", true, SIGABRT, "S21"},
};

TEST(ExitChain, EveryEndingButACrashRunsTheChainNewestFirstAndRestoresTheTerminal) {
    for (const EndingCase& c : endingCases) {
        SCOPED_TRACE(c.name);
        Child child;
        start(child, c.ending);
        if (HasFatalFailure()) return;
        // Raw mode while the terminal is the program's, with Ctrl-C kept.
        EXPECT_EQ(child.during.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(child.during.c_lflag & ISIG, 0u);
        typeKeys(child, c.typed);
        finish(child);
        if (c.bySignal) {
            EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == c.code) << child.status;
        } else {
            EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == c.code) << child.status;
        }
        EXPECT_EQ(child.reported, c.reported);
        EXPECT_TRUE(sameModes(child.before, child.after));
        EXPECT_NE(child.output.find("READY"), std::string::npos);
    }
}

// A crash writes the line prepared for its signal to the log, with the
// moment of the crash in front, and ends by the signal itself.
TEST(ExitChain, ACrashWritesItsPreparedLogLineAndEndsByItsSignal) {
    char path[] = "/tmp/clayv-crash-log-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        exitChainStart();
        exitPrepareCrashLog(path);
        exitPrepareCrashLine(SIGSEGV, "2000-01-01 00:00:00 node 4 pid 1 end: crash, signal 11");
        exitPrepareCrashLine(SIGABRT, "2000-01-01 00:00:00 node 4 pid 1 end: crash, signal 6");
        raise(SIGSEGV);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    char text[256] = {};
    int in = open(path, O_RDONLY);
    ASSERT_GE(in, 0);
    ssize_t n = read(in, text, sizeof text - 1);
    close(in);
    unlink(path);
    std::string line(text, n > 0 ? static_cast<size_t>(n) : 0);
    ASSERT_EQ(line.size(), 55u) << line;
    EXPECT_EQ(line.substr(19), " node 4 pid 1 end: crash, signal 11\n");
    // Today's date, not the one the line was prepared with.
    time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    char today[16];
    strftime(today, sizeof today, "%Y-%m-%d", &local);
    EXPECT_EQ(line.substr(0, 10), today);
    EXPECT_EQ(line[13], ':');
}

TEST(Terminal, StopLeavesColoursResetAndTheCursorBelowTheScreen) {
    Child tall;
    start(tall, Ending::exitCode, 30);
    finish(tall);
    std::string reset = "\x1b[0m\x1b[?25h\x1b[26;1H";
    ASSERT_GE(tall.output.size(), reset.size());
    EXPECT_EQ(tall.output.substr(tall.output.size() - reset.size()), reset);

    // A terminal no taller than the screen: its last row, then a new line
    // (the restored modes may add a carriage return to it).
    Child exact;
    start(exact, Ending::exitCode, 25);
    finish(exact);
    std::string newLine = (exact.before.c_oflag & OPOST) && (exact.before.c_oflag & ONLCR) ? "\r\r\n" : "\r\n";
    reset = "\x1b[0m\x1b[?25h\x1b[25;1H" + newLine;
    ASSERT_GE(exact.output.size(), reset.size());
    EXPECT_EQ(exact.output.substr(exact.output.size() - reset.size()), reset);
}

TEST(Keyboard, TerminalBytesArriveAsPcKeys) {
    Child child;
    start(child, Ending::keys);
    sendGo(child);
    // Backspace sends DEL; Ctrl-Z and Ctrl-\ are keys, not job control.
    typeKeys(child, "a\x1b[A\x7f\x1a\x1c\x1b[15~\x1b" "c");
    std::string expected = std::string("S") + "a" + std::string("\0H", 2) + "\x08\x1a\x1c" +
                           std::string("\0?", 2) + std::string("\0.", 2);
    EXPECT_TRUE(pump(child, [&] { return child.reported == expected; }, 10000)) << child.reported;
    // A lone ESC becomes the ESC key when nothing follows it.
    typeKeys(child, "\x1b");
    EXPECT_TRUE(pump(child, [&] { return child.reported == expected + "\x1b"; }, 10000));
    typeKeys(child, "q");
    finish(child, false);
    EXPECT_EQ(child.reported, expected + "\x1bq21");
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
}

TEST(Keyboard, ReadLineEchoesAndEditsOnTheLocalScreen) {
    Child child;
    start(child, Ending::readLine);
    sendGo(child);
    typeKeys(child, "ab\x7f" "cdefgh\x1b[A\x01\r");
    finish(child, false);
    EXPECT_EQ(child.reported, "S[acdef]READYacdef  @1,221");
}

TEST(Terminal, SuspendGivesTheTerminalBackAndResumeRedrawsIt) {
    Child child;
    start(child, Ending::suspend);
    sendGo(child);
    ASSERT_TRUE(pump(child, [&] { return child.reported == "Ss"; }, 10000));
    struct termios suspended;
    ASSERT_EQ(tcgetattr(child.slave, &suspended), 0);
    EXPECT_TRUE(sameModes(child.before, suspended));
    size_t resumedAt = child.output.size();
    sendGo(child);
    ASSERT_TRUE(pump(child, [&] { return child.reported == "Ssr"; }, 10000));
    pump(child, [&] { return child.output.find("READY", resumedAt) != std::string::npos; }, 10000);
    struct termios resumed;
    ASSERT_EQ(tcgetattr(child.slave, &resumed), 0);
    EXPECT_EQ(resumed.c_lflag & (ICANON | ECHO), 0u);
    std::string redraw = child.output.substr(resumedAt);
    EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(redraw.find("READY"), std::string::npos);
    finish(child);
    EXPECT_EQ(child.reported, "Ssr21");
    EXPECT_TRUE(sameModes(child.before, child.after));
}

TEST(Terminal, StaysOffTheDeviceOfTheCallersLine) {
    Child child;
    start(child, Ending::lineOnTerminal);
    EXPECT_TRUE(sameModes(child.before, child.during));
    finish(child);
    EXPECT_EQ(child.reported, "hS21");
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
    EXPECT_EQ(child.output.find("READY"), std::string::npos);
    EXPECT_EQ(child.output.find("MORE"), std::string::npos);
    EXPECT_TRUE(sameModes(child.before, child.after));
}

// The door starts its terminal before it knows whether a caller is expected
// on it: nothing is drawn there until it does know.
TEST(Terminal, DrawsNothingOnTheLinesDeviceBeforeTheDoorDecides) {
    Child child;
    start(child, Ending::lineDecidedLate);
    finish(child);
    EXPECT_EQ(child.reported, "hS21");
    EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
    EXPECT_EQ(child.output, "");
    EXPECT_TRUE(sameModes(child.before, child.after));
}

// The wake-ups a child reported as "{n}", taken out of what it reported.
long takeWakeUps(std::string& reported) {
    size_t open = reported.find('{'), close = reported.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return -1;
    long count = std::stol(reported.substr(open + 1, close - open - 1));
    reported.erase(open, close - open + 1);
    return count;
}

// A wait sleeps until its deadline: the child blocks once or twice in the
// 300 ms, where a loop that looked every few milliseconds would wake a
// hundred times. (What waiting costs in processor time is measured by the
// benchmark's waiting part, at the door's prompts.)
TEST(WaitForInput, WaitingForAKeySleepsInsteadOfLooking) {
    Child child;
    start(child, Ending::idleWait);
    finish(child);
    long wakes = takeWakeUps(child.reported);
    EXPECT_EQ(child.reported, "SW21");
    EXPECT_GE(wakes, 1);
    EXPECT_LE(wakes, 3);
}

// The sysop's prompts (the utilities' values and menus, the local name
// prompt) sleep until a key comes: over two seconds the prompt wakes for
// the keys typed and its redraws only, where one that polled would wake
// hundreds of times.
TEST(Keyboard, APromptWaitingTwoSecondsWakesOnlyForItsKeys) {
    Child child;
    start(child, Ending::prompt);
    sendGo(child);
    pump(child, [] { return false; }, 2000);
    typeKeys(child, "Mary\r");
    finish(child, false);
    long wakes = takeWakeUps(child.reported);
    EXPECT_EQ(child.reported, "S[Mary]21");
    EXPECT_GE(wakes, 1);
    EXPECT_LE(wakes, 12) << "over a wait of 2 s and five keys";
}

// The terminal is asked for 43 rows with xterm's resize request; the answer
// is the size it then has: 43 rows where it takes the request (the emulator
// resizes its pty), what it had where it ignores it.
TEST(Terminal, AskedForMoreRowsItShowsWhatTheTerminalTakes) {
    const std::string request = "\x1b[8;43;80t";
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "a terminal that takes it" : "a terminal that ignores it");
        Child child;
        start(child, Ending::rows43, 25);
        sendGo(child);
        ASSERT_TRUE(pump(child, [&] { return child.output.find(request) != std::string::npos; }, 10000))
            << child.output;
        if (takes) {
            struct winsize size = {};
            size.ws_row = 43;
            size.ws_col = 80;
            ASSERT_EQ(ioctl(child.master, TIOCSWINSZ, &size), 0);
        }
        finish(child, false);
        EXPECT_EQ(child.reported, takes ? "S25>4321" : "S25>2521");
        EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0);
    }
}

}  // namespace
