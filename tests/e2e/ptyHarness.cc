/*
 * Runs a program on a pseudo-terminal and mirrors its screen in a libvterm model, so that a test
 * can type, wait for text and check the exit. ptyStart fills the PtySession that the other session
 * calls share, and ptyClose releases its descriptors and terminal. Output moves only while a call
 * such as ptyPump, ptySend or a wait is running: it is read from the master, appended to the raw
 * log and fed to the model, which ptyRow and ptyScreen then read. No thread works in the
 * background.
 */
#include "tests/e2e/ptyHarness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

// The child's end is noticed by waitpid, not by the master reporting a hang-up
// (the harness keeps the slave open), so waits are cut into slices this long.
static const int sliceMs = 5;

// Monotonic time keeps the deadlines right when the system clock is set during a wait.
static long long nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Encodes one code point. For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
static void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

static int termProp(VTermProp prop, VTermValue* val, void* user) {
    PtySession& s = *static_cast<PtySession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) s.cursorVisible = val->boolean != 0;
    return 1;
}

// The slots are positional: termProp must stay fourth, where libvterm expects the terminal
// property callback.
static const VTermScreenCallbacks screenCallbacks = {
    nullptr, nullptr, nullptr, termProp, nullptr, nullptr, nullptr, nullptr,
};

// Answers to the program's queries (cursor position reports and the like) go
// back to it as a real terminal's would.
static void termOutput(const char* bytes, size_t len, void* user) {
    PtySession& s = *static_cast<PtySession*>(user);
    if (s.masterFd < 0) return;
    while (len > 0) {
        ssize_t n = write(s.masterFd, bytes, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        len -= size_t(n);
    }
}

// vterm_input_write may call termProp and termOutput before it returns, so a query is answered
// during the same read that delivered it.
static void feed(PtySession& s, const char* bytes, size_t len) {
    s.output.append(bytes, len);
    vterm_input_write(s.vt, bytes, len);
}

// Death by a signal is mapped as shells do it: SIGKILL, number 9, gives 137.
static void noteExit(PtySession& s, int status) {
    s.exited = true;
    if (WIFEXITED(status))
        s.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        s.exitCode = 128 + WTERMSIG(status);
}

// The guard keeps waitpid from running again for a child already collected, whose pid the system
// may have reused. Without block, a child still running leaves the session unchanged.
static void reap(PtySession& s, bool block) {
    if (s.exited || s.pid <= 0) return;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(s.pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == s.pid) noteExit(s, status);
}

// Reads what the master has now; true when something came.
static bool drain(PtySession& s) {
    bool got = false;
    char buf[65536];
    // The loop ends when the non-blocking master has nothing left and read fails with EAGAIN.
    for (;;) {
        ssize_t n = read(s.masterFd, buf, sizeof buf);
        if (n > 0) {
            feed(s, buf, size_t(n));
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return got;
    }
}

// Waits up to timeoutMs for output and reads it; notices the child's end.
static bool readSome(PtySession& s, int timeoutMs) {
    if (s.masterFd < 0) return false;
    pollfd p = {s.masterFd, POLLIN, 0};
    int r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    bool got = false;
    if (r > 0 && (p.revents & POLLIN)) got = drain(s);
    if (!s.exited) {
        reap(s, false);
        if (s.exited) got = drain(s) || got;  // what it wrote just before it ended
    }
    return got;
}

bool ptyStart(PtySession& s, const std::vector<std::string>& argv, const std::string& workDir,
              int rows, int cols, const std::vector<std::string>& env) {
    ptyClose(s);  // a session started again leaks nothing of its last run
    if (argv.empty()) return false;
    winsize ws = {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) < 0) return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // drain reads until nothing is left, and with the slave held open here a blocking read would
    // hang instead of returning.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it empty.
    int report[2];
    if (pipe2(report, O_CLOEXEC) < 0) {
        close(master);
        close(slave);
        return false;
    }

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        // The inherited terminal type and size are dropped, as they describe the terminal of the
        // test run and not this one.
        if (strncmp(*e, "TERM=", 5) == 0 || strncmp(*e, "COLUMNS=", 8) == 0 ||
            strncmp(*e, "LINES=", 6) == 0)
            continue;
        envText.push_back(*e);
    }
    envText.push_back("TERM=xterm-256color");
    for (const std::string& e : env) envText.push_back(e);
    // These pointers refer into the strings of envText and argText, so neither vector may change
    // once they are taken. Building them before the fork also spares the child any allocation.
    std::vector<char*> envp, args;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = argv;
    for (std::string& a : argText) args.push_back(a.data());
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        close(master);
        close(slave);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        // The signal mask and ignored signals survive an exec, so the program would otherwise
        // inherit those of the test runner.
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
        // Only a session leader can take a controlling terminal, so setsid has to come before
        // TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        // The copies made by dup2 lack the close-on-exec flag, so the program keeps descriptors 0
        // to 2 while the original slave closes.
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        int err = 0;
        if (chdir(workDir.c_str()) < 0) {
            err = errno;
        } else {
            // execve does not search PATH, and a relative program path is resolved from workDir
            // because chdir came first.
            execve(args[0], args.data(), envp.data());
            err = errno;
        }
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // The parent's write end must be closed first, or the read below would never see the end of
    // the pipe after a successful exec.
    close(report[1]);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);

    s.pid = pid;
    s.masterFd = master;
    s.slaveFd = slave;
    s.rows = rows;
    s.cols = cols;
    s.output.clear();
    s.exited = false;
    s.exitCode = -1;
    s.cursorVisible = true;
    s.vt = vterm_new(rows, cols);
    vterm_set_utf8(s.vt, 1);
    // libvterm keeps the address of s for its callbacks, so the session must not be moved or
    // copied elsewhere while it is open.
    vterm_output_set_callback(s.vt, termOutput, &s);
    s.screen = vterm_obtain_screen(s.vt);
    vterm_screen_set_callbacks(s.screen, &screenCallbacks, &s);
    vterm_screen_reset(s.screen, 1);

    if (n > 0) {  // exec failed
        // The child is already on its way to _exit, so it is collected first and ptyClose has
        // nothing to kill.
        reap(s, true);
        ptyClose(s);
        return false;
    }
    return true;
}

void ptySend(PtySession& s, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && s.masterFd >= 0) {
        ssize_t n = write(s.masterFd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            readSome(s, 1);  // the program is not reading; make room by reading its output
        } else if (n < 0 && errno != EINTR) {
            return;
        }
    }
}

bool ptyWaitForText(PtySession& s, const std::string& text, int timeoutMs) {
    long long deadline = nowMs() + timeoutMs;
    for (;;) {
        // The screen is checked before the clock, so text already shown is found even with a
        // timeout of 0. Rows are joined by newlines without their trailing blanks, which matters
        // for text spanning rows.
        if (ptyScreen(s).find(text) != std::string::npos) return true;
        long long left = deadline - nowMs();
        if (left <= 0 || s.masterFd < 0) return false;
        if (s.exited) {
            if (!drain(s)) return false;  // the screen can no longer change
            continue;
        }
        readSome(s, int(left < sliceMs ? left : sliceMs));
    }
}

void ptyPump(PtySession& s, int ms) {
    long long deadline = nowMs() + ms;
    for (;;) {
        long long left = deadline - nowMs();
        if (left <= 0 || s.masterFd < 0) return;
        readSome(s, int(left < sliceMs ? left : sliceMs));
    }
}

// Rows count from 1, and one outside the screen gives an empty string. Blank cells become spaces
// to keep columns aligned, then trailing ones are cut.
std::string ptyRow(PtySession& s, int row) {
    std::string out;
    if (!s.screen || row < 1 || row > s.rows) return out;
    for (int col = 0; col < s.cols; ++col) {
        VTermScreenCell cell;
        VTermPos pos = {row - 1, col};
        if (!vterm_screen_get_cell(s.screen, pos, &cell) || cell.chars[0] == 0 ||
            cell.chars[0] == uint32_t(-1)) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
            appendUtf8(out, cell.chars[i]);
        // A wide character at column 4 with width 2 moves col to 5, and the loop goes on at 6.
        if (cell.width > 1) col += cell.width - 1;
    }
    size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos ? 0 : end + 1);
    return out;
}

std::string ptyScreen(PtySession& s) {
    std::string out;
    for (int row = 1; row <= s.rows; ++row) {
        if (row > 1) out += '\n';
        out += ptyRow(s, row);
    }
    return out;
}

// Returns the exit code, or -1 when the time runs out, in which case the program is killed and
// collected first.
int ptyWaitExit(PtySession& s, int timeoutMs) {
    if (s.pid <= 0) return -1;
    long long deadline = nowMs() + timeoutMs;
    while (!s.exited) {
        long long left = deadline - nowMs();
        if (left <= 0) {
            kill(s.pid, SIGKILL);
            reap(s, true);
            drain(s);
            return -1;
        }
        readSome(s, int(left < sliceMs ? left : sliceMs));
    }
    drain(s);
    return s.exitCode;
}

// Can be called repeatedly, since released handles are reset. The raw output and exit code stay
// readable afterwards.
void ptyClose(PtySession& s) {
    if (s.pid > 0 && !s.exited) {
        kill(s.pid, SIGKILL);
        reap(s, true);
    }
    if (s.masterFd >= 0) close(s.masterFd);
    if (s.slaveFd >= 0) close(s.slaveFd);
    s.masterFd = -1;
    s.slaveFd = -1;
    // Freeing the terminal also frees its screen, so that pointer is only cleared.
    if (s.vt) vterm_free(s.vt);
    s.vt = nullptr;
    s.screen = nullptr;
}

// The slave kept open by the harness lets the modes be checked even after the program has ended.
bool ptyTermiosSane(PtySession& s) {
    termios t;
    if (s.slaveFd < 0 || tcgetattr(s.slaveFd, &t) < 0) return false;
    return (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
}

// Converts libvterm's zero-based position to the counting from 1 that ptyRow uses.
void ptyCursor(PtySession& s, int& row, int& col) {
    VTermPos pos = {0, 0};
    if (s.vt) vterm_state_get_cursorpos(vterm_obtain_state(s.vt), &pos);
    row = pos.row + 1;
    col = pos.col + 1;
}

std::string makeTempDir() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char name[] = "/tmp/clayv-e2e-XXXXXX";
    if (!mkdtemp(name)) return std::string();
    return name;
}

void removeTree(const std::string& path) {
    // Only folders that makeTempDir could have made.
    if (path.rfind("/tmp/", 0) != 0 || path.size() <= 5) return;
    // With an error code passed in, a failed removal is ignored instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
