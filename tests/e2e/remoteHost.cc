/*
 * Runs the door program as a child process and plays both people around it: the caller on a socket
 * or pseudo-terminal, the sysop on a second pseudo-terminal. remoteStart comes first and
 * remoteClose last. In between, the waits and remotePump go through readSome, which takes the
 * door's output in short slices into each side's raw byte log and libvterm screen, and then checks
 * for the child's end. No thread reads in the background, so logs and screens change only while a
 * pump or wait runs. The row and text functions just read the screen as last fed.
 */
#include "tests/e2e/remoteHost.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/ptyHarness.h"

// Waits are cut into slices this long so that the door's end (seen by
// waitpid, since the host keeps the terminals' slaves open) is noticed soon.
static const int sliceMs = 5;

// The monotonic clock keeps deadlines and measured times right when the system's wall clock is set
// during a test.
long long remoteNowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Keeps writing after partial writes until everything is out. A negative descriptor or a broken
// line ends it silently, so typing after a hang-up does nothing.
static void writeAll(int fd, const char* bytes, size_t len, bool socket) {
    while (len > 0 && fd >= 0) {
        // Writing to a socket whose other end is closed raises SIGPIPE, which would kill the test
        // program; with MSG_NOSIGNAL it comes back as an error instead.
        ssize_t n = socket ? send(fd, bytes, len, MSG_NOSIGNAL) : write(fd, bytes, len);
        if (n > 0) {
            bytes += n;
            len -= size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            // The descriptor is non-blocking, so a full buffer gives EAGAIN; polling for room
            // avoids a busy loop.
            pollfd room = {fd, POLLOUT, 0};
            poll(&room, 1, 10);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

// libvterm calls this with the terminal's replies, such as a cursor position report. They go back
// to the door as if typed; a side whose answerFd is -1 stays mute.
static void answer(const char* bytes, size_t len, void* user) {
    RemoteScreen& side = *static_cast<RemoteScreen*>(user);
    writeAll(side.answerFd, bytes, len, false);
}

// The emulator keeps the address of side for its callback, so the screen must stay at that address
// until screenFree.
static void screenOpen(RemoteScreen& side, int rows, int cols, bool utf8, bool formFeedClears, int answerFd) {
    side.rows = rows;
    side.cols = cols;
    side.formFeedClears = formFeedClears;
    side.answerFd = answerFd;
    side.bytes.clear();
    side.vt = vterm_new(rows, cols);
    vterm_set_utf8(side.vt, utf8 ? 1 : 0);
    vterm_output_set_callback(side.vt, answer, &side);
    side.screen = vterm_obtain_screen(side.vt);
    vterm_screen_reset(side.screen, 1);
}

static void screenFree(RemoteScreen& side) {
    if (side.vt) vterm_free(side.vt);
    side.vt = nullptr;
    side.screen = nullptr;
}

// A caller's ANSI terminal takes a form feed as "clear the screen, cursor
// home"; the emulator is told so in those words.
static void screenFeed(RemoteScreen& side, const char* bytes, size_t len) {
    // The log takes the bytes before any translation, so tests can still find and count the form
    // feeds the door sent.
    side.bytes.append(bytes, len);
    if (!side.vt) return;
    size_t start = 0;
    for (size_t i = 0; i < len; ++i) {
        // For "ab", form feed, "cd", the loop writes "ab" and the clear sequence at i = 2 and sets
        // start to 3; the write after the loop sends "cd".
        if (bytes[i] != 12 || !side.formFeedClears) continue;
        vterm_input_write(side.vt, bytes + start, i - start);
        vterm_input_write(side.vt, "\x1b[H\x1b[2J", 7);
        start = i + 1;
    }
    vterm_input_write(side.vt, bytes + start, len - start);
}

// Encodes one code point. U+2500 takes the three-byte branch: 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0,
// giving E2 94 80.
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

// Rows count from 1, as in the door's cursor sequences, while libvterm counts from 0. Trailing
// blanks are cut, so an empty row and a row outside the screen both give "".
std::string remoteRow(const RemoteScreen& side, int row) {
    std::string out;
    if (!side.screen || row < 1 || row > side.rows) return out;
    for (int col = 0; col < side.cols; ++col) {
        VTermScreenCell cell;
        VTermPos pos = {row - 1, col};
        // Cells never written hold 0 and become spaces, which keeps later text in its column. The
        // value -1 marks the right half of a wide character.
        if (!vterm_screen_get_cell(side.screen, pos, &cell) || cell.chars[0] == 0 ||
            cell.chars[0] == uint32_t(-1)) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) appendUtf8(out, cell.chars[i]);
        if (cell.width > 1) col += cell.width - 1;
    }
    size_t end = out.find_last_not_of(' ');
    out.resize(end == std::string::npos ? 0 : end + 1);
    return out;
}

std::string remoteText(const RemoteScreen& side) {
    std::string out;
    for (int row = 1; row <= side.rows; ++row) {
        if (row > 1) out += '\n';
        out += remoteRow(side, row);
    }
    return out;
}

// Returns 0 for "not found", which no real row can be, so the result also works as a truth value.
// Text wrapped over two rows is not found.
int remoteRowOf(const RemoteScreen& side, const std::string& text, int from) {
    for (int row = from; row <= side.rows; ++row)
        if (remoteRow(side, row).find(text) != std::string::npos) return row;
    return 0;
}

bool remoteModes(int fd, termios& modes) { return fd >= 0 && tcgetattr(fd, &modes) == 0; }

// Compares the flags and control characters one by one; a memcmp of the whole struct could differ
// in padding alone.
bool remoteSameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A death by signal is reported the way shells do it: SIGKILL, number 9, gives 137.
static void noteExit(RemoteDoor& door, int status) {
    door.exited = true;
    if (WIFEXITED(status))
        door.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        door.exitCode = 128 + WTERMSIG(status);
}

// Collects the child at most once. After that its pid may belong to another process, so the exited
// flag guards the wait here and the kill in remoteClose.
static void reap(RemoteDoor& door, bool block) {
    if (door.exited || door.pid <= 0) return;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(door.pid, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == door.pid) noteExit(door, status);
}

// Reads what fd has now into side; false at end of file or on an error.
static bool drain(int fd, RemoteScreen& side) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            screenFeed(side, buf, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN only means that nothing more is there now; a read of 0 or another error means the
        // line has ended.
        return n < 0 && errno == EAGAIN;
    }
}

static void drainAll(RemoteDoor& door) {
    // The end is remembered because poll reports a closed line as ready at once, which would turn
    // each later wait into a busy loop.
    if (door.lineFd >= 0 && !door.lineAtEnd && !drain(door.lineFd, door.caller)) door.lineAtEnd = true;
    if (door.sysopMasterFd >= 0) drain(door.sysopMasterFd, door.sysop);
}

static void readSome(RemoteDoor& door, int timeoutMs) {
    pollfd fds[2];
    int count = 0;
    if (door.lineFd >= 0 && !door.lineAtEnd) fds[count++] = {door.lineFd, POLLIN, 0};
    if (door.sysopMasterFd >= 0) fds[count++] = {door.sysopMasterFd, POLLIN, 0};
    // With nothing left to poll, the pause still lets time pass between checks for the exit. It
    // goes wholly into nanoseconds, which must stay below a second; callers pass at most sliceMs.
    if (count == 0) {
        struct timespec pause = {0, timeoutMs * 1000000L};
        nanosleep(&pause, nullptr);
    } else {
        poll(fds, nfds_t(count), timeoutMs);
    }
    drainAll(door);
    if (!door.exited) {
        reap(door, false);
        if (door.exited) drainAll(door);  // what it wrote just before it ended
    }
}

// Runs for the full time even if the door has ended. With 12 ms to go, the slices are at most 5, 5
// and 2 ms.
void remotePump(RemoteDoor& door, int ms) {
    long long deadline = remoteNowMs() + ms;
    for (;;) {
        long long left = deadline - remoteNowMs();
        if (left <= 0) return;
        readSome(door, int(left < sliceMs ? left : sliceMs));
    }
}

template <typename Done>
static bool waitUntil(RemoteDoor& door, int timeoutMs, Done done) {
    long long deadline = remoteNowMs() + timeoutMs;
    for (;;) {
        // The condition is tested before the deadline, so something already on the screen or in
        // the log succeeds even with a timeout of 0.
        if (done()) return true;
        long long left = deadline - remoteNowMs();
        if (left <= 0) return false;
        // An ended door can add nothing new, so one last read decides the result without sitting
        // out the timeout.
        if (door.exited) {
            drainAll(door);
            return done();
        }
        readSome(door, int(left < sliceMs ? left : sliceMs));
    }
}

// The search starts at offset from in the log; a size taken before a key was sent keeps older
// output from matching.
bool remoteWaitBytes(RemoteDoor& door, RemoteScreen& side, const std::string& bytes, int timeoutMs, size_t from) {
    return waitUntil(door, timeoutMs, [&] { return side.bytes.find(bytes, from) != std::string::npos; });
}

void remoteCallerSends(RemoteDoor& door, const std::string& bytes) {
    writeAll(door.lineFd, bytes.data(), bytes.size(), door.kind != RemoteLine::hostPty);
}

void remoteSysopTypes(RemoteDoor& door, const std::string& bytes) {
    writeAll(door.sysopMasterFd, bytes.data(), bytes.size(), false);
}

// Closing a pseudo-terminal's master hangs up its slave side, while a closed socket shows the door
// end of file. Setting -1 makes later sends and reads skip the line.
void remoteHangUp(RemoteDoor& door) {
    if (door.lineFd >= 0) close(door.lineFd);
    door.lineFd = -1;
    door.lineAtEnd = true;
}

// Gives the door's exit code, or -1 if it was never started or had to be killed at the timeout.
// Output is read throughout, so a door blocked on a full line can still finish.
int remoteWaitExit(RemoteDoor& door, int timeoutMs) {
    if (door.pid <= 0) return -1;
    long long deadline = remoteNowMs() + timeoutMs;
    while (!door.exited) {
        long long left = deadline - remoteNowMs();
        if (left <= 0) {
            kill(door.pid, SIGKILL);
            reap(door, true);
            drainAll(door);
            return -1;
        }
        readSome(door, int(left < sliceMs ? left : sliceMs));
    }
    drainAll(door);
    return door.exitCode;
}

static void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// The child is killed and collected before its terminals close. Descriptors and screens are reset
// as they are freed, so a second call does no harm.
void remoteClose(RemoteDoor& door) {
    if (door.pid > 0 && !door.exited) {
        kill(door.pid, SIGKILL);
        reap(door, true);
    }
    closeFd(door.lineFd);
    closeFd(door.lineSlaveFd);
    closeFd(door.sysopMasterFd);
    closeFd(door.sysopSlaveFd);
    screenFree(door.caller);
    screenFree(door.sysop);
}

// In the child: each source descriptor onto its target, inherited across
// exec. The sources are first moved out of the way, since a source may have
// the number of another pair's target.
static void placeDescriptors(const std::vector<std::pair<int, int>>& moves) {
    std::vector<std::pair<int, int>> high;
    // Copies start at descriptor 100, clear of the targets 0, 1, 2 and 5. If the error file
    // happened to be descriptor 5, placing the line there would otherwise overwrite it.
    // Close-on-exec removes the copies when the door starts.
    for (const auto& [source, target] : moves) high.push_back({fcntl(source, F_DUPFD_CLOEXEC, 100), target});
    for (const auto& [source, target] : high) {
        dup2(source, target);
        fcntl(target, F_SETFD, 0);
    }
}

static bool openTerminal(int rows, int cols, int& master, int& slave) {
    winsize ws = {};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) < 0) return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Only the master is non-blocking, so that drain can read until nothing is left; the door's
    // side keeps ordinary blocking reads.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

// Starts the door and returns true once its exec has succeeded. The old contents of door are
// overwritten without being closed, so remoteClose must come before a second start. After a
// failure, remoteClose also frees what door already holds.
bool remoteStart(RemoteDoor& door, RemoteLine kind, const std::vector<std::string>& args, const std::string& dir) {
    if (args.empty()) return false;
    door = RemoteDoor();
    door.kind = kind;
    bool sysopTerminal = kind != RemoteLine::hostPty;
    int childLine = -1;
    int errorFd = -1;
    if (sysopTerminal) {
        if (!openTerminal(26, 80, door.sysopMasterFd, door.sysopSlaveFd)) return false;
        // Recorded before the fork, so the modes are those the door finds and has to restore.
        remoteModes(door.sysopSlaveFd, door.sysopModesBefore);
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) < 0) return false;
        door.lineFd = pair[0];
        childLine = pair[1];
        fcntl(door.lineFd, F_SETFL, fcntl(door.lineFd, F_GETFL) | O_NONBLOCK);
        door.errorFile = dir + "/door-stderr.txt";
        errorFd = open(door.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (errorFd < 0) return false;
    } else {
        if (!openTerminal(25, 80, door.lineFd, door.lineSlaveFd)) return false;
        remoteModes(door.lineSlaveFd, door.lineModesBefore);
    }
    // The caller's emulator takes single bytes and clears on form feed, and sends no replies; the
    // sysop's takes UTF-8 and answers through its terminal's master.
    screenOpen(door.caller, 25, 80, false, true, -1);
    if (sysopTerminal) screenOpen(door.sysop, 26, 80, true, false, door.sysopMasterFd);

    std::vector<std::string> envText;
    // The tester's own terminal settings and line choice are dropped, so each run sees the same
    // values wherever the tests are started.
    for (char** e = environ; *e; ++e) {
        if (strncmp(*e, "TERM=", 5) == 0 || strncmp(*e, "COLUMNS=", 8) == 0 || strncmp(*e, "LINES=", 6) == 0 ||
            strncmp(*e, "CLAYV_LINE=", 11) == 0)
            continue;
        envText.push_back(*e);
    }
    envText.push_back("TERM=xterm-256color");
    if (kind == RemoteLine::socketOnFd5) envText.push_back("CLAYV_LINE=socket:5");
    std::vector<char*> envp, argp;
    // These pointers lead into the strings of envText, so nothing may be added to it from here on:
    // a reallocation would leave them dangling.
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = args;
    for (std::string& a : argText) argp.push_back(a.data());
    argp.push_back(nullptr);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it empty.
    int report[2];
    if (pipe2(report, O_CLOEXEC) < 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        // Blocked and ignored signals survive an exec. Both are reset so that the door gets SIGHUP
        // and the others as in a normal start.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGCHLD}) signal(sig, SIG_DFL);
        // Only a session leader without a controlling terminal can take one, so setsid has to come
        // before the ioctl. That terminal's hang-up then signals the door.
        setsid();
        int controlling = sysopTerminal ? door.sysopSlaveFd : door.lineSlaveFd;
        ioctl(controlling, TIOCSCTTY, 0);
        switch (kind) {
        case RemoteLine::socketOnStdio:
            placeDescriptors({{childLine, 0}, {childLine, 1}, {errorFd, 2}});
            break;
        case RemoteLine::socketOnFd5:
            placeDescriptors({{door.sysopSlaveFd, 0}, {door.sysopSlaveFd, 1}, {errorFd, 2}, {childLine, 5}});
            break;
        case RemoteLine::hostPty:
            placeDescriptors({{door.lineSlaveFd, 0}, {door.lineSlaveFd, 1}, {door.lineSlaveFd, 2}});
            break;
        }
        int err = 0;
        if (chdir(dir.c_str()) < 0) {
            err = errno;
        } else {
            execve(argp[0], argp.data(), envp.data());
            err = errno;
        }
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        // _exit skips the exit handlers and stream buffers copied from the test program, which
        // would otherwise run or be written twice.
        _exit(127);
    }
    door.pid = pid;
    // The read below sees end of file only when no write end is left open, so the parent's copy
    // must go first.
    close(report[1]);
    // The parent gives up its copy of the door's socket end; while it stayed open, the caller's
    // side would never see the line close.
    if (childLine >= 0) close(childLine);
    if (errorFd >= 0) close(errorFd);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    // Bytes in the pipe mean that chdir or execve failed; the child is then exiting and is
    // collected here.
    if (n > 0) {
        reap(door, true);
        return false;
    }
    return true;
}

std::string remoteDosText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Binary mode writes the bytes as given, including the CR LF pairs from remoteDosText.
void remoteWriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

// A missing file reads as "", the same as an empty one, so a comparison with "" does not show that
// the file exists.
std::string remoteReadFile(const std::string& dir, const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes a fresh folder with the control file and an empty rankings file; an empty string means
// that no folder could be made.
std::string remoteDoorFolder(const std::vector<std::string>& controlLines) {
    std::string dir = makeTempDir();
    if (dir.empty()) return dir;
    remoteWriteFile(dir, "CLAYV.CTL", remoteDosText(controlLines));
    remoteWriteFile(dir, "RANKS.CLV", "");
    return dir;
}
