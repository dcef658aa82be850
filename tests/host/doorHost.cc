/*
 * Runs a door program as a child process whose lines are pseudo-terminals, a socket pair or
 * /dev/null, while the host plays the caller and the sysop. hostStart opens the lines, plans the
 * child's descriptors, arguments and environment, forks, and learns through a pipe whether the
 * exec happened. From then on the door's output is collected only while the host calls in: the
 * waiting functions go through readSome to hostReadNow, which drains both lines into their sides
 * and notes the child's end. HostDoor carries all of this state, and hostClose ends the child and
 * releases the descriptors.
 */
#include "tests/host/doorHost.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Waits are cut into slices this long so that the door's end is noticed soon.
const int sliceMs = 5;
// The limit is for a whole hostSend call, five seconds, however many writes it takes.
const int64_t sendGiveUpUs = 5000000;

// hostStart holds this from opening the lines until the exec is reported, so starts from several
// threads run one after another. It is not recursive: a thread that has locked it through
// hostForkMutex must release it before calling hostStart.
std::mutex forkMutex;

// Setting the descriptor to -1 makes a second close harmless. Otherwise it could hit an unrelated
// file that had been given the same number since.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A pty pair, both ends close-on-exec, the master non-blocking.
bool openPty(int rows, int cols, int& master, int& slave) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        closeFd(master);
        return false;
    }
    slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        closeFd(master);
        return false;
    }
    winsize ws = {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    ioctl(slave, TIOCSWINSZ, &ws);
    // drain reads until EAGAIN and would hang on a blocking master. The slave was opened
    // separately, so the door's end stays blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

// For a pty, doorEnd is the same descriptor as side.slaveFd; for a socket it is held by the caller
// alone, so the two are closed in different places. With HostLine::none nothing is opened, doorEnd
// keeps its value and the result is still true.
bool openSide(HostSide& side, HostLine kind, int rows, int cols, bool raw, int& doorEnd) {
    side.kind = kind;
    if (kind == HostLine::pty) {
        if (!openPty(rows, cols, side.fd, side.slaveFd)) return false;
        if (raw) {
            termios t;
            tcgetattr(side.slaveFd, &t);
            cfmakeraw(&t);
            tcsetattr(side.slaveFd, TCSANOW, &t);
        }
        // Taken after the raw setting, so hostModesRestored compares with the modes the door
        // really found.
        tcgetattr(side.slaveFd, &side.modesBefore);
        doorEnd = side.slaveFd;
        return true;
    }
    if (kind == HostLine::socket) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        side.fd = pair[0];
        doorEnd = pair[1];
        fcntl(side.fd, F_SETFL, fcntl(side.fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

// Compares only what stands before the equals sign, and in full: "TERM=dumb" matches "TERM=", but
// "TERMINFO=/x" does not. A list item without an equals sign matches nothing.
bool nameIn(const std::string& entry, const std::vector<std::string>& names) {
    size_t eq = entry.find('=');
    std::string name = entry.substr(0, eq);
    for (const std::string& n : names)
        if (n.compare(0, n.find('='), name) == 0 && n.find('=') == name.size()) return true;
    return false;
}

// Inherited COLUMNS and LINES would describe the host's own window instead of the pty's. Names set
// in start.env are removed from the inherited part first and added last, so "TERM=dumb" there
// replaces both the inherited TERM and the default.
std::vector<std::string> environmentOf(const HostDoorStart& start) {
    static const std::vector<std::string> dropped = {"TERM=", "COLUMNS=", "LINES=", "CLAYV_LINE="};
    std::vector<std::string> out;
    if (start.minimalEnv) {
        if (const char* path = getenv("PATH")) out.push_back(std::string("PATH=") + path);
        out.push_back("LANG=C");
    } else {
        for (char** e = environ; *e; ++e) out.push_back(*e);
    }
    std::vector<std::string> kept;
    for (const std::string& e : out)
        if (!nameIn(e, dropped) && !nameIn(e, start.env)) kept.push_back(e);
    if (!nameIn("TERM=", start.env)) kept.push_back("TERM=xterm-256color");
    for (const std::string& e : start.env) kept.push_back(e);
    return kept;
}

void noteExit(HostDoor& door, int status, const rusage& ru) {
    door.exited = true;
    // This is when the host noticed the end, which may be a little after the process really ended.
    door.exitedUs = hostNowUs();
    door.exitCode = hostExitCodeOf(status);
    door.cpuSeconds = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                      double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Reads what the side has now; marks its end of file (or EIO once every door
// end of a pty has closed).
void drain(HostSide& side) {
    if (side.fd < 0 || side.atEnd) return;
    char buf[65536];
    for (;;) {
        ssize_t n = read(side.fd, buf, sizeof buf);
        if (n > 0) {
            side.bytes.append(buf, size_t(n));
            if (side.sink.feed) side.sink.feed(side.sink.user, buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Once marked, the side is left out of later polls. A closed line polls as ready at once,
        // so the waiting loops would otherwise spin.
        if (!(n < 0 && errno == EAGAIN)) side.atEnd = true;
        return;
    }
}

// Waits for output for at most timeoutMs, then reads whatever is there. The child's end does not
// by itself wake the poll, which is why the loops call this in short slices.
void readSome(HostDoor& door, int timeoutMs) {
    pollfd fds[2];
    int count = 0;
    for (HostSide* side : {&door.caller, &door.sysop})
        if (side->fd >= 0 && !side->atEnd) fds[count++] = {side->fd, POLLIN, 0};
    if (count > 0) {
        // A negative time would make poll wait without limit, so it counts as zero.
        poll(fds, nfds_t(count), timeoutMs < 0 ? 0 : timeoutMs);
    } else if (timeoutMs > 0) {
        // With no line left to poll, the sleep keeps a loop that only waits for the child's end
        // from using the processor.
        timespec pause = {0, timeoutMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    hostReadNow(door);
}

// The door's ends of its caller's line and of the sysop's terminal, made
// with the host's ends in door. False when one could not be made; the ends
// made so far are closed then.
bool openLines(HostDoor& door, const HostDoorStart& start, int& callerEnd, int& sysopEnd) {
    if (openSide(door.caller, start.caller, start.callerRows, start.callerCols, start.callerRaw, callerEnd) &&
        (!start.sysop || openSide(door.sysop, HostLine::pty, start.sysopRows, start.sysopCols, false, sysopEnd)))
        return true;
    // hostClose closes the descriptors kept in door, which include a pty's slave, but a socket's
    // door end is known only here.
    if (start.caller == HostLine::socket) close(callerEnd);
    hostClose(door);
    return false;
}

// The descriptors the door gets as 0, 1 and 2, and the ones the host opened
// for them alone (closed once the door has its copies).
struct StandardFiles {
    int stdio = -1;      // 0 and 1
    int errorFd = -1;    // 2
    int nullFd = -1;     // /dev/null, when the door has no terminal for 0 and 1
};

StandardFiles openStandardFiles(HostDoor& door, const HostDoorStart& start, int callerEnd, int sysopEnd) {
    StandardFiles files;
    // Without a callerFd the caller's line is the door's standard input and output. With one, the
    // sysop's terminal takes that place and planChild passes the caller's line under the number
    // callerFd.
    files.stdio = start.callerFd < 0 ? callerEnd : sysopEnd;
    if (files.stdio < 0) {
        files.nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
        files.stdio = files.nullFd;
    }
    bool stdioIsPty =
        (files.stdio == callerEnd && start.caller == HostLine::pty) || (files.stdio == sysopEnd && files.stdio >= 0);
    // A named file comes first. Otherwise errors go to a temporary log when standard output is no
    // terminal, which keeps them out of the caller's bytes, or when errorToLog asks for it. Only
    // on a terminal without that wish do they share the screen.
    if (!start.errorFile.empty()) {
        files.errorFd = open(start.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } else if (!stdioIsPty || start.errorToLog) {
        char name[] = "/tmp/clayv-door-log-XXXXXX";
        files.errorFd = mkostemp(name, O_CLOEXEC);
        if (files.errorFd >= 0) door.logPath = name;
    } else {
        files.errorFd = files.stdio;
    }
    return files;
}

// Everything the child needs, made before the fork: it runs no allocation
// of its own. Filled in place (argp and envp point into the texts).
struct ChildPlan {
    int moves[64][2];    // {the host's descriptor, its number in the door}
    int moveCount = 0;
    int controlling = -1;  // the terminal made controlling, or -1
    const char* dir = nullptr;
    std::vector<std::string> argText, envText;
    std::vector<char*> argp, envp;
};

// A source of -1 stands for no descriptor, and its target is then left as it is. The 64 places
// match the array that runChild keeps on its stack.
void planMove(ChildPlan& plan, int source, int target) {
    if (source >= 0 && plan.moveCount < 64) {
        plan.moves[plan.moveCount][0] = source;
        plan.moves[plan.moveCount][1] = target;
        ++plan.moveCount;
    }
}

void planChild(ChildPlan& plan, const HostDoor& door, const HostDoorStart& start, const StandardFiles& files,
               int callerEnd) {
    plan.controlling = start.control == HostControl::caller  ? door.caller.slaveFd
                       : start.control == HostControl::sysop ? door.sysop.slaveFd
                                                             : -1;
    planMove(plan, files.stdio, 0);
    planMove(plan, files.stdio, 1);
    planMove(plan, files.errorFd, 2);
    if (start.callerFd >= 0) planMove(plan, callerEnd, start.callerFd);
    for (const auto& [source, target] : start.inherit) planMove(plan, source, target);
    // The texts must be complete before pointers to them are taken: a vector that grows afterwards
    // moves its strings, and the pointers to short ones would no longer hold.
    plan.envText = environmentOf(start);
    for (std::string& e : plan.envText) plan.envp.push_back(e.data());
    plan.envp.push_back(nullptr);
    plan.argText = start.args;
    for (std::string& a : plan.argText) plan.argp.push_back(a.data());
    plan.argp.push_back(nullptr);
    plan.dir = start.dir.empty() ? nullptr : start.dir.c_str();
}

// The child after the fork: a session of its own, its descriptors in place,
// then the exec. Its clock just before the exec, then a failed exec's error,
// go to report.
[[noreturn]] void runChild(const ChildPlan& plan, int report) {
    // Blocked and ignored signals both survive an exec, so without this the door would inherit
    // whatever the test program had set, an ignored SIGPIPE for example.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD, SIGWINCH}) signal(sig, SIG_DFL);
    // Only a session leader without a terminal can take a controlling one, so this has to come
    // before TIOCSCTTY. With no terminal planned, the door is left without any.
    setsid();
    if (plan.controlling >= 0) ioctl(plan.controlling, TIOCSCTTY, 0);
    // Sources first out of the way (a source may have another's target
    // number), then onto their targets, kept across the exec.
    int high[64];
    // With 7 going to 0 and 0 going to 5, a direct dup2 onto 0 would destroy the second source.
    // The copies start at 100, so targets have to stay below that, and they close themselves at
    // the exec.
    for (int i = 0; i < plan.moveCount; ++i) high[i] = fcntl(plan.moves[i][0], F_DUPFD_CLOEXEC, 100);
    for (int i = 0; i < plan.moveCount; ++i) {
        dup2(high[i], plan.moves[i][1]);
        fcntl(plan.moves[i][1], F_SETFD, 0);
    }
    int err = 0;
    if (plan.dir && chdir(plan.dir) < 0) {
        err = errno;
    } else {
        int64_t t = hostNowUs();
        ssize_t ignored = write(report, &t, sizeof t);
        (void)ignored;
        execve(plan.argp[0], plan.argp.data(), plan.envp.data());
        err = errno;
    }
    ssize_t ignored = write(report, &err, sizeof err);
    (void)ignored;
    // _exit, unlike exit, does not run the exit handlers or flush the buffers copied from the test
    // program.
    _exit(127);
}

// Reads the child's report to its end (a successful exec closes it): true
// when the exec happened, its clock then in door.execUs.
bool readExecReport(HostDoor& door, int report) {
    // The length tells the outcome: 8 bytes are the clock alone, so the exec worked; 12 are the
    // clock and the error of a failed exec; 4 are the error of a failed chdir.
    char buf[sizeof(int64_t) + sizeof(int)];
    size_t got = 0;
    for (;;) {
        ssize_t n = read(report, buf + got, sizeof buf - got);
        if (n > 0) {
            got += size_t(n);
            if (got == sizeof buf) break;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (got >= sizeof(int64_t)) memcpy(&door.execUs, buf, sizeof(int64_t));
    return got == sizeof(int64_t);
}

}  // namespace

// The monotonic clock does not jump when the system time is set, and it is shared by all
// processes, so the child's execUs can be compared with the host's forkUs.
int64_t hostNowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

long long hostNowMs() { return hostNowUs() / 1000; }

std::mutex& hostForkMutex() { return forkMutex; }

// A death by signal is given as shells do, 128 plus its number: SIGINT is 130 and SIGKILL 137. A
// door that catches Ctrl-C and itself exits with 130 looks the same here.
int hostExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// An errorFile set on the result afterwards takes precedence over the log asked for here.
HostDoorStart hostHeadless(const std::vector<std::string>& args, const std::string& dir, HostLine caller) {
    HostDoorStart start;
    start.args = args;
    start.dir = dir;
    start.caller = caller;
    start.control = HostControl::none;
    start.errorToLog = true;
    return start;
}

bool hostStart(HostDoor& door, const HostDoorStart& start) {
    // A door object in use is ended first, then reset, so bytes, times and exit code of the
    // earlier run do not leak into the new one.
    hostClose(door);
    door = HostDoor();
    if (start.args.empty()) return false;
    std::lock_guard<std::mutex> guard(forkMutex);

    int callerEnd = -1, sysopEnd = -1;
    if (!openLines(door, start, callerEnd, sysopEnd)) return false;
    StandardFiles files = openStandardFiles(door, start, callerEnd, sysopEnd);
    ChildPlan plan;
    planChild(plan, door, start, files, callerEnd);

    int report[2];
    bool ok = pipe2(report, O_CLOEXEC) == 0;
    pid_t pid = -1;
    if (ok) {
        door.forkUs = hostNowUs();
        pid = fork();
    }
    if (pid == 0) runChild(plan, report[1]);
    // The host's copy of the writing end must go before the report is read, or the pipe would
    // never reach its end after a successful exec.
    if (ok) close(report[1]);
    // The door holds its own copies of its ends now.
    if (start.caller == HostLine::socket) close(callerEnd);
    // While the host keeps a slave open, the master does not report the end of the line when the
    // door goes. Keeping it is what allows the terminal modes to be read afterwards.
    if (!start.keepCallerSlave) closeFd(door.caller.slaveFd);
    if (files.nullFd >= 0) close(files.nullFd);
    if (files.errorFd >= 0 && files.errorFd != files.stdio) close(files.errorFd);
    if (pid < 0) {
        if (ok) close(report[0]);
        hostClose(door);
        return false;
    }
    door.pid = pid;
    bool execed = readExecReport(door, report[0]);
    close(report[0]);
    if (!execed) {
        // The child has reported its failure and is about to exit, so waiting for it here is short
        // and leaves no zombie.
        hostReap(door, true);
        hostClose(door);
        return false;
    }
    return true;
}

// Never waits. The second drain is needed because the door can write between the first one and its
// end; after the reap it can add nothing more.
void hostReadNow(HostDoor& door) {
    drain(door.caller);
    drain(door.sysop);
    if (!door.exited) {
        hostReap(door, false);
        if (door.exited) {  // what it wrote just before it ended
            drain(door.caller);
            drain(door.sysop);
        }
    }
}

void hostReadWithin(HostDoor& door, int ms) { readSome(door, ms); }

// Keeps going for the full time even if the door ends earlier. With 0 it reads exactly once.
void hostPump(HostDoor& door, int ms) {
    int64_t deadline = hostNowUs() + int64_t(ms) * 1000;
    for (;;) {
        int64_t left = (deadline - hostNowUs()) / 1000;
        if (left <= 0) {
            hostReadNow(door);
            return;
        }
        readSome(door, int(left < sliceMs ? left : sliceMs));
    }
}

// The condition is tested before any reading, so a timeout of 0 only judges what has already been
// collected. When the door has ended, one last read decides and the rest of the time is not waited
// out.
bool hostWaitUntil(HostDoor& door, int timeoutMs, const std::function<bool()>& done) {
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    for (;;) {
        if (done()) return true;
        int64_t left = (deadline - hostNowUs()) / 1000;
        if (left <= 0) return false;
        if (door.exited) {
            hostReadNow(door);
            return done();
        }
        readSome(door, int(left < sliceMs ? left : sliceMs));
    }
}

// The collected bytes are searched, not the single reads, so text that arrives in two pieces is
// found. Passing an earlier size as from skips output that was there before.
bool hostWaitBytes(HostDoor& door, const HostSide& side, const std::string& bytes, int timeoutMs, size_t from) {
    return hostWaitUntil(door, timeoutMs, [&] {
        return side.bytes.find(bytes, from < side.bytes.size() ? from : side.bytes.size()) != std::string::npos;
    });
}

// A false result can come after part of the bytes has gone out. Reading while the line is full
// avoids a standstill in which the door waits to write and the host waits to send.
bool hostSend(HostDoor& door, HostSide& side, const std::string& bytes) {
    size_t done = 0;
    int64_t giveUp = hostNowUs() + sendGiveUpUs;
    while (done < bytes.size()) {
        if (side.fd < 0 || hostNowUs() > giveUp) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the test
        // program.
        ssize_t n = side.kind == HostLine::socket
                        ? send(side.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                        : write(side.fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            readSome(door, 1);  // the door is not reading; its output is read meanwhile
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

// A socket then reads as ended for the door; on a pty that is its controlling terminal the kernel
// sends SIGHUP. Later calls to hostSend on this side return false.
void hostHangUp(HostDoor& door) {
    closeFd(door.caller.fd);
    door.caller.atEnd = true;
}

// After the reap the system may give the number to another process, so nothing is sent once the
// end is noted.
void hostSignal(HostDoor& door, int sig) {
    if (door.pid > 0 && !door.exited) kill(door.pid, sig);
}

// The kernel tells the terminal's foreground processes with SIGWINCH when the size changes. A
// screen emulator fed from this side has to be resized separately.
void hostResize(HostSide& side, int rows, int cols) {
    winsize ws = {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    if (side.fd >= 0 && side.kind == HostLine::pty) ioctl(side.fd, TIOCSWINSZ, &ws);
}

// Without block, a child still running leaves door unchanged. Once the end is noted further calls
// do nothing, as a child can be waited for only once.
void hostReap(HostDoor& door, bool block) {
    if (door.exited || door.pid <= 0) return;
    int status = 0;
    rusage ru = {};
    pid_t r;
    do {
        r = wait4(door.pid, &status, block ? 0 : WNOHANG, &ru);
    } while (r < 0 && errno == EINTR);
    if (r == door.pid) noteExit(door, status, ru);
}

// On a timeout the door is killed and the result is -1, although door.exitCode then holds 137, so
// a hang can be told from an end by signal.
int hostWaitExit(HostDoor& door, int timeoutMs) {
    if (door.pid <= 0) return -1;
    int64_t deadline = hostNowUs() + int64_t(timeoutMs) * 1000;
    while (!door.exited) {
        int64_t left = (deadline - hostNowUs()) / 1000;
        if (left <= 0) {
            kill(door.pid, SIGKILL);
            hostReap(door, true);
            hostReadNow(door);
            return -1;
        }
        readSome(door, int(left < sliceMs ? left : sliceMs));
    }
    hostReadNow(door);
    return door.exitCode;
}

// Sends sig, allows graceMs for an orderly end, then kills. The exit code and the collected bytes
// stay readable in door afterwards.
void hostFinish(HostDoor& door, int sig, int graceMs) {
    if (door.pid > 0 && !door.exited) {
        hostSignal(door, sig);
        int64_t end = hostNowUs() + int64_t(graceMs) * 1000;
        while (!door.exited) {
            if (hostNowUs() > end) {
                kill(door.pid, SIGKILL);
                hostReap(door, true);
                break;
            }
            // The lines are read so that a door writing its last words is
            // not held up by a full buffer.
            readSome(door, 2);
        }
    }
    hostClose(door);
}

// May be called repeatedly, also on a door that never started. The log file is deleted here, so
// hostDoorLog has to be called before.
void hostClose(HostDoor& door) {
    if (door.pid > 0 && !door.exited) {
        kill(door.pid, SIGKILL);
        hostReap(door, true);
    }
    for (HostSide* side : {&door.caller, &door.sysop}) {
        closeFd(side->fd);
        closeFd(side->slaveFd);
        side->atEnd = true;
    }
    if (!door.logPath.empty()) unlink(door.logPath.c_str());
    door.logPath.clear();
}

bool hostModes(int fd, termios& modes) { return fd >= 0 && tcgetattr(fd, &modes) == 0; }

// Compared field by field, as the padding bytes inside termios may differ between equal settings.
bool hostSameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// Needs the slave still open in the host, for the caller's side through keepCallerSlave; otherwise
// the answer is false.
bool hostModesRestored(const HostSide& side) {
    termios now;
    return side.kind == HostLine::pty && hostModes(side.slaveFd, now) && hostSameModes(now, side.modesBefore);
}

// Looks only at echo and line input, the two a user would miss at the shell; hostModesRestored is
// the strict comparison.
bool hostTermiosSane(const HostSide& side) {
    termios t;
    return hostModes(side.slaveFd, t) && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
}

std::string hostDoorLog(const HostDoor& door) {
    if (door.logPath.empty()) return "";
    std::ifstream in(door.logPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each # stands for any digit and other characters must match exactly. Ranges are not checked, so
// "0000-99-99 99:99:99 node " passes too.
static bool isDoorLogLine(const std::string& line) {
    static const char shape[] = "####-##-## ##:##:## node ";
    if (line.size() < sizeof shape - 1) return false;
    for (size_t i = 0; i + 1 < sizeof shape; ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == '#' ? !digit : line[i] != shape[i]) return false;
    }
    return true;
}

// Lines keep their line ends, and a last line without one counts as well. The two functions built
// on this split a text so that each line lands in exactly one result, in its old order.
static std::string linesWhere(const std::string& text, bool doorLog) {
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        if (isDoorLogLine(line) == doorLog) kept += line;
        at = end;
    }
    return kept;
}

std::string hostDoorLogLines(const std::string& text) { return linesWhere(text, true); }

std::string hostWithoutDoorLogLines(const std::string& text) { return linesWhere(text, false); }

// From "VmRSS:    1234 kB" strtol skips the blanks and stops before the unit, giving 1234. The
// result is -1 if the process is gone, or has ended but is not yet reaped, as the memory lines are
// then absent.
static long statusField(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    size_t length = strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, length, field) == 0) return std::strtol(line.c_str() + length, nullptr, 10);
    return -1;
}

long hostRssKiB(pid_t pid) { return statusField(pid, "VmRSS:"); }

// The highest resident size so far, so it does not fall when the door frees memory.
long hostPeakKiB(pid_t pid) { return statusField(pid, "VmHWM:"); }
