#include "platform/logFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/clock.h"
#include "platform/posix/posixShared.h"

void logDateTimeNow(LogDateTime& now) {
    struct timespec clock;
    clock_gettime(CLOCK_REALTIME, &clock);
    struct tm local;
    localtime_r(&clock.tv_sec, &local);
    now = LogDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

static bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// O_NONBLOCK: a FIFO of that name with no reader fails at once instead of
// holding the door; O_NOFOLLOW: a symbolic link of that name is refused, so
// the log never writes into a file it points at. The mode is the umask's
// (0666 less it), so a folder shared by a group keeps the log writable for
// the other users' doors where the sysop's umask says so.
static int openForAppend(const std::string& name) {
    int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0666);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0) posixGiveToFolderOwner(fd, name);
    return fd;
}

// One write of the whole line. A short write (a full disk, a file size
// limit) leaves a piece of a line that the next line would be glued to:
// it is cut off again when nothing was appended behind it, else ended with
// a line end of its own, so every line stays a line.
static bool writeWhole(int fd, const std::string& text) {
    for (;;) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n >= 0 && static_cast<size_t>(n) == text.size()) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            off_t end = lseek(fd, 0, SEEK_CUR);
            struct stat info;
            bool last = end >= n && fstat(fd, &info) == 0 && info.st_size == end;
            if (!last || ftruncate(fd, end - n) != 0) {
                ssize_t ended = ::write(fd, "\n", 1);
                (void)ended;
            }
        }
        return false;
    }
}

// The full file is renamed only by the process that holds its lock and
// still finds it under the name, full: a second process that found it full
// too then sees a new file under the name and does not roll again, which
// would replace the rolled file with a nearly empty one. A process that
// cannot have the lock at once does not wait for it.
static void rollOver(int fd, const std::string& name, const std::string& rolledName, int64_t maxBytes) {
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return;
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && ::stat(name.c_str(), &named) == 0 && sameFile(opened, named) &&
        opened.st_size >= maxBytes) {
        ::rename(name.c_str(), rolledName.c_str());
    }
    flock(fd, LOCK_UN);
}

bool logFileAppend(const std::string& name, const std::string& rolledName, int64_t maxBytes,
                   const std::string& line) {
    int fd = openForAppend(name);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    if (info.st_size >= maxBytes) {
        rollOver(fd, name, rolledName, maxBytes);
        struct stat named;
        // Whoever rolled it, a new file now takes the line.
        if (::stat(name.c_str(), &named) != 0 || !sameFile(info, named)) {
            int fresh = openForAppend(name);
            if (fresh >= 0) {
                ::close(fd);
                fd = fresh;
                if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                    ::close(fd);
                    return false;
                }
            }
        }
    }
    bool written = writeWhole(fd, line + "\n");
    ::close(fd);
    return written;
}

// What standard error was when the program started: a descriptor 2 that was
// closed then may since have been given to one of the door's own files.
struct StartingStandardError {
    bool open;
    struct stat info;
};

static StartingStandardError startingStandardError() {
    StartingStandardError start{};
    start.open = fstat(2, &start.info) == 0;
    return start;
}

static const StartingStandardError atStart = startingStandardError();

static bool sameAsDescriptor(const struct stat& error, int fd) {
    struct stat other;
    if (fd < 0 || fstat(fd, &other) != 0) return false;
    if (sameFile(error, other)) return true;
    // Two openings of one terminal device.
    return S_ISCHR(error.st_mode) && S_ISCHR(other.st_mode) && error.st_rdev == other.st_rdev;
}

bool logStandardError(const std::string& line) {
    // Once found to be the caller's line it stays so, even after the line
    // has been given back.
    static bool callersLine = false;
    if (!atStart.open || callersLine) return false;
    struct stat now;
    if (fstat(2, &now) != 0 || !sameFile(now, atStart.info)) return false;
    if (sameAsDescriptor(now, 0) || sameAsDescriptor(now, 1) || sameAsDescriptor(now, posixLineFd)) {
        callersLine = true;
        return false;
    }
    // Only what it takes at once: a host that does not read its end of a
    // pipe never holds the door.
    struct pollfd room = {2, POLLOUT, 0};
    if (posixWaitOn(clockMicros(), 0, &room, 1) != 1 || (room.revents & POLLOUT) == 0) return false;
    return writeWhole(2, line + "\n");
}

int logProcessId() { return static_cast<int>(getpid()); }

static std::string kindOf(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return "closed";
    if (S_ISSOCK(info.st_mode)) return "socket";
    if (S_ISFIFO(info.st_mode)) return "pipe";
    if (S_ISREG(info.st_mode)) return "file";
    if (isatty(fd)) {
        char name[256];
        if (ttyname_r(fd, name, sizeof name) != 0) return "terminal";
        std::string device = name;
        return (device.rfind("/dev/pts/", 0) == 0 ? "pty " : "terminal ") + device;
    }
    return "device";
}

std::string logLineDescription() {
    if (posixLineFd < 0) return "none";
    if (posixLineFd == 0) return "stdio " + kindOf(0);
    return "descriptor " + std::to_string(posixLineFd) + " " + kindOf(posixLineFd);
}
