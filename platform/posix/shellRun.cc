#include "platform/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "platform/clock.h"
#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

// How long a shell told to end (SIGTERM or SIGHUP for the door) has before
// it is killed.
static const int64_t shellEndMicros = 2000000;

// Waits for the shell's end with the signals heard: SIGTERM, or SIGHUP (the
// caller gone or the host's end), is passed on to the shell as a hang-up of
// its terminal and its end waited for, as a host expects of a door that
// ends, then the door goes on to its own end.
static void waitForShell(pid_t child) {
    int childFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    int64_t giveUp = -1;
    bool killed = false;
    int status = 0;
    for (;;) {
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        int64_t now = clockMicros();
        if (giveUp < 0 && posixSignalEndPending()) {
            kill(child, SIGHUP);
            kill(child, SIGCONT);
            giveUp = now + shellEndMicros;
        } else if (giveUp >= 0 && now >= giveUp && !killed) {
            kill(child, SIGKILL);
            killed = true;
        }
        // The child's descriptor wakes the wait at its end; without one (an
        // older kernel) its end is looked for every 50 ms. Meanwhile the
        // watchers are answered; the keyboard and the screen are the
        // shell's, and a signal is passed on above rather than acted on.
        int64_t wake = childFd < 0 ? now + 50000 : -1;
        if (giveUp >= 0 && !killed) wake = wake < 0 ? giveUp : std::min(wake, giveUp);
        struct pollfd childEnd = {childFd, POLLIN, 0};
        posixWaitOn(wake, posixServeWatchers, &childEnd, childFd < 0 ? 0 : 1);
    }
    if (childFd >= 0) ::close(childFd);
}

void shellRun(const std::string& program) {
    if (!terminalPresent()) return;
    terminalSuspend();
    pid_t child = fork();
    if (child == 0) {
        // The child gets the default signal handling back and runs with an
        // empty command line.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        // The shell runs on the sysop's terminal, never on the caller's line.
        int tty = open("/dev/tty", O_RDWR);
        if (tty >= 0) {
            dup2(tty, 0);
            dup2(tty, 1);
            dup2(tty, 2);
            if (tty > 2) close(tty);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) {
        // The door's own SIGINT must not end the door while the sysop's
        // shell has the terminal: Ctrl-C there is the shell's.
        struct sigaction ignore = {}, previous = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &previous);
        waitForShell(child);
        sigaction(SIGINT, &previous, nullptr);
    }
    terminalResume();
}
