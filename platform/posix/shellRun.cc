#include "platform/shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/terminal.h"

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
        // shell has the terminal.
        struct sigaction ignore = {}, previous = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &previous);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        sigaction(SIGINT, &previous, nullptr);
    }
    terminalResume();
}
