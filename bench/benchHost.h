// Starts programs as a BBS host starts the door: the caller's line on the
// program's standard input and output, either the slave of a pseudo-terminal
// that is also its controlling terminal or one end of a socket pair (with the
// sysop on a pseudo-terminal of its own, or with no terminal at all); and the
// local start, the program on a pseudo-terminal that is its screen. The
// host keeps the line's other end. Besides the door, the same lines carry the
// minimal reference programs the figures are set against.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <linux/close_range.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/benchUtil.h"

enum class BenchLine {
    localPty,        // the program's own screen, a pseudo-terminal (rangedoor /S)
    hostPty,         // the caller's pseudo-terminal on 0, 1 and 2, the controlling terminal
    socketSysop,     // the caller's socket on 0 and 1; the sysop's pseudo-terminal controls
    socketHeadless,  // the caller's socket on 0 and 1; no terminal
};

inline const char* benchLineName(BenchLine line) {
    switch (line) {
    case BenchLine::localPty: return "local pty";
    case BenchLine::hostPty: return "caller pty";
    case BenchLine::socketSysop: return "caller socket";
    case BenchLine::socketHeadless: return "socket, headless";
    }
    return "?";
}

inline bool benchLineIsSocket(BenchLine line) {
    return line == BenchLine::socketSysop || line == BenchLine::socketHeadless;
}

// What a forked reference child does in place of the door.
enum class BenchRole {
    door,        // exec the program
    execSelf,    // exec this benchmark in its first-byte mode
    waitPoll,    // block in poll(-1) on standard input for ever
    paceWriter,  // the number line at absolute deadlines, on request
};

struct BenchRoleParams {
    int periodMs = 2;
    int preDelayMs = 0;   // from the caller's key to "Pull!"
    int postDelayMs = 0;  // from the "*" to the next prompt
};

struct BenchProc {
    pid_t pid = -1;
    BenchLine line = BenchLine::socketHeadless;
    int lineFd = -1;    // the host's end of the caller's line (or of the local screen)
    int sysopFd = -1;   // master of the sysop's terminal, when there is one
    int sysopSlaveFd = -1;  // kept open so that the terminal lives until the door opens it
    int64_t forkUs = 0;
    int64_t execUs = 0;  // in the child, just before execve
    bool reaped = false;
    int status = 0;
    int64_t reapedUs = 0;
    double cpuSeconds = NAN;  // user and system, from wait4
};

inline bool benchWriterKeyWaiting() {
    pollfd in = {0, POLLIN, 0};
    return poll(&in, 1, 0) > 0;
}

inline void benchWriterPut(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = write(1, s, n);
        if (w <= 0) _exit(0);
        s += w;
        n -= size_t(w);
    }
}

inline void benchWriterSleepUntil(int64_t us) {
    timespec t = {time_t(us / 1000000), long(us % 1000000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// The reference writer: a prompt, then per key a line of 79 bytes at
// absolute deadlines periodMs apart, checking for a key right after each
// pause and after each byte as the door does; a key stops it with "*".
[[noreturn]] inline void benchPaceWriter(const BenchRoleParams& p) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const char line[] = "-        I         I         I         I         I         I         I        -";
    char key;
    for (;;) {
        benchWriterPut("\r\nHit any key", 13);
        if (read(0, &key, 1) != 1 || key == 'q') _exit(0);
        if (p.preDelayMs > 0) benchWriterSleepUntil(benchNowUs() + p.preDelayMs * 1000LL);
        benchWriterPut("Pull!\r\n\x1b[13;1f \r\n", 17);
        while (benchWriterKeyWaiting() && read(0, &key, 1) == 1) {
        }
        int64_t deadline = benchNowUs();
        bool stopped = false;
        for (int i = 0; i < 79 && !stopped; ++i) {
            deadline += p.periodMs * 1000LL;
            benchWriterSleepUntil(deadline);
            if (benchWriterKeyWaiting()) break;
            benchWriterPut(line + i, 1);
            stopped = benchWriterKeyWaiting();
        }
        while (benchWriterKeyWaiting() && read(0, &key, 1) == 1) {
        }
        benchWriterPut("*\r\n", 3);
        if (p.postDelayMs > 0) benchWriterSleepUntil(benchNowUs() + p.postDelayMs * 1000LL);
    }
}

inline bool benchOpenPty(int rows, int cols, int& master, int& slave) {
    winsize ws = {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) < 0) return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

// In the child: each source onto its target, kept across exec; sources are
// moved high first since one may have another's target number.
inline void benchPlace(const std::vector<std::pair<int, int>>& moves) {
    std::vector<std::pair<int, int>> high;
    for (const auto& [source, target] : moves) high.push_back({fcntl(source, F_DUPFD_CLOEXEC, 200), target});
    for (const auto& [source, target] : high) {
        dup2(source, target);
        fcntl(target, F_SETFD, 0);
    }
}

// Starts a child on the given line. For the door and execSelf roles args is
// the command line (args[0] the program) and dir its working folder;
// errorFile takes standard error where the line is a socket ("" for
// /dev/null).
inline bool benchStart(BenchProc& proc, BenchLine line, BenchRole role, const BenchRoleParams& params,
                       const std::vector<std::string>& args, const std::string& dir,
                       const std::string& errorFile) {
    proc = BenchProc();
    proc.line = line;
    int childLine = -1, sysopSlave = -1, ptySlave = -1;
    if (line == BenchLine::localPty || line == BenchLine::hostPty) {
        if (!benchOpenPty(line == BenchLine::localPty ? 26 : 25, 80, proc.lineFd, ptySlave)) return false;
    } else {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) < 0) return false;
        proc.lineFd = pair[0];
        childLine = pair[1];
        fcntl(proc.lineFd, F_SETFL, fcntl(proc.lineFd, F_GETFL) | O_NONBLOCK);
        if (line == BenchLine::socketSysop && !benchOpenPty(26, 80, proc.sysopFd, sysopSlave)) {
            close(childLine);
            close(proc.lineFd);
            return false;
        }
    }
    int errorFd = -1;
    if (benchLineIsSocket(line))
        errorFd = open(errorFile.empty() ? "/dev/null" : errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                       0644);

    std::vector<std::string> envText = {"TERM=xterm-256color", "LANG=C"};
    if (const char* path = getenv("PATH")) envText.push_back(std::string("PATH=") + path);
    std::vector<char*> envp, argp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = args;
    for (std::string& a : argText) argp.push_back(a.data());
    argp.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) < 0) return false;
    proc.forkUs = benchNowUs();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
        setsid();
        switch (line) {
        case BenchLine::localPty:
        case BenchLine::hostPty:
            ioctl(ptySlave, TIOCSCTTY, 0);
            benchPlace({{ptySlave, 0}, {ptySlave, 1}, {ptySlave, 2}});
            break;
        case BenchLine::socketSysop:
            ioctl(sysopSlave, TIOCSCTTY, 0);
            benchPlace({{childLine, 0}, {childLine, 1}, {errorFd, 2}});
            break;
        case BenchLine::socketHeadless:
            benchPlace({{childLine, 0}, {childLine, 1}, {errorFd, 2}});
            break;
        }
        // A role that runs here without exec must not keep the host's ends
        // of other lines (or its own) open.
        if (role == BenchRole::waitPoll || role == BenchRole::paceWriter) close_range(3, ~0U, 0);
        if (role == BenchRole::waitPoll) {
            pollfd in = {0, POLLIN, 0};
            for (;;) poll(&in, 1, -1);
        }
        if (role == BenchRole::paceWriter) {
            if (isatty(0)) {
                termios t;
                tcgetattr(0, &t);
                cfmakeraw(&t);
                tcsetattr(0, TCSANOW, &t);
            }
            benchPaceWriter(params);
        }
        int err = 0;
        if (!dir.empty() && chdir(dir.c_str()) < 0) {
            err = errno;
        } else {
            int64_t t = benchNowUs();
            ssize_t ignored = write(report[1], &t, sizeof t);
            (void)ignored;
            execve(argp[0], argp.data(), envp.data());
            err = errno;
        }
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    proc.pid = pid;
    close(report[1]);
    if (childLine >= 0) close(childLine);
    if (ptySlave >= 0) close(ptySlave);
    proc.sysopSlaveFd = sysopSlave;
    if (errorFd >= 0) close(errorFd);
    bool started = true;
    if (role == BenchRole::door || role == BenchRole::execSelf) {
        // The child's clock reading comes first; anything after it is the
        // exec's error, and a successful exec closes the pipe.
        char buf[sizeof(int64_t) + sizeof(int)];
        size_t got = 0;
        for (;;) {
            ssize_t n = read(report[0], buf + got, sizeof buf - got);
            if (n > 0) {
                got += size_t(n);
                if (got == sizeof buf) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        if (got >= sizeof(int64_t)) memcpy(&proc.execUs, buf, sizeof(int64_t));
        started = got == sizeof(int64_t);
    }
    close(report[0]);
    return started;
}

inline void benchReap(BenchProc& proc, bool block) {
    if (proc.reaped || proc.pid <= 0) return;
    int status = 0;
    rusage ru = {};
    pid_t r;
    do {
        r = wait4(proc.pid, &status, block ? 0 : WNOHANG, &ru);
    } while (r < 0 && errno == EINTR);
    if (r != proc.pid) return;
    proc.reaped = true;
    proc.reapedUs = benchNowUs();
    proc.status = status;
    proc.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                      double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Exit code, or 128 + signal; -1 while running.
inline int benchExitCode(const BenchProc& proc) {
    if (!proc.reaped) return -1;
    return WIFEXITED(proc.status) ? WEXITSTATUS(proc.status) : 128 + WTERMSIG(proc.status);
}

inline void benchSignal(BenchProc& proc, int sig) {
    if (proc.pid > 0 && !proc.reaped) kill(proc.pid, sig);  // never -1 or 0: those reach other processes
}

// Asks the child to end, kills it after graceMs, reaps it and closes the
// host's ends.
inline void benchFinish(BenchProc& proc, int sig, int graceMs) {
    if (proc.pid > 0 && !proc.reaped) {
        benchSignal(proc, sig);
        int64_t end = benchNowUs() + int64_t(graceMs) * 1000;
        char buf[4096];
        while (!proc.reaped) {
            benchReap(proc, false);
            if (proc.reaped) break;
            if (benchNowUs() > end) {
                benchSignal(proc, SIGKILL);
                benchReap(proc, true);
                break;
            }
            // Keep the lines drained so that a door writing its last words
            // is not held up by a full buffer.
            for (int fd : {proc.lineFd, proc.sysopFd})
                if (fd >= 0)
                    while (read(fd, buf, sizeof buf) > 0) {
                    }
            usleep(2000);
        }
    }
    for (int* fd : {&proc.lineFd, &proc.sysopFd, &proc.sysopSlaveFd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}
