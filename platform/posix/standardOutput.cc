/*
 * Writes text to standard output and standard error, and tells what a standard stream is connected
 * to by asking the system about its descriptor. Standard error counts as the sysop's by its device
 * and, when that is shared, by job control.
 */
#include "platform/standardOutput.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/fullWrite.h"
#include "platform/posix/posixShared.h"

void standardOutputWrite(const std::string& text) {
    fullWrite(STDOUT_FILENO, text.data(), text.size(), fullWriteBlocking);
}

void standardErrorWrite(const std::string& text) {
    fullWrite(STDERR_FILENO, text.data(), text.size(), fullWriteBlocking);
}

static bool sameDevice(const struct stat& info, int fd) {
    struct stat other;
    return fd >= 0 && fstat(fd, &other) == 0 && other.st_dev == info.st_dev && other.st_ino == info.st_ino &&
           other.st_rdev == info.st_rdev;
}

bool standardErrorIsSysopTerminal() {
    struct stat error;
    if (!isatty(STDERR_FILENO) || fstat(STDERR_FILENO, &error) != 0) return false;
    // A line on descriptor 0 or 1 is already compared here, and -1 means none is open.
    bool sharedWithCaller = sameDevice(error, STDIN_FILENO) || sameDevice(error, STDOUT_FILENO) ||
                            (posixLineFd > STDERR_FILENO && sameDevice(error, posixLineFd));
    if (!sharedWithCaller) return true;
    // A shared terminal still passes when this process group is in its foreground and is not the
    // session leader's, as when a job-control shell started it.
    pid_t group = getpgrp();
    return tcgetpgrp(STDERR_FILENO) == group && getsid(0) != group;
}

std::string standardStreamKind(int stream) {
    struct stat info;
    if (fstat(stream, &info) != 0) return "closed";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISFIFO(info.st_mode)) return "a pipe";
    if (S_ISREG(info.st_mode)) return "a file";
    char name[256];
    bool named = ttyname_r(stream, name, sizeof name) == 0;
    if (isatty(stream)) return named ? std::string("a terminal ") + name : "a terminal";
    if (S_ISCHR(info.st_mode)) {
        // /dev/null and its kind: ttyname only names terminals.
        std::string path = "/proc/self/fd/" + std::to_string(stream);
        // readlink adds no terminating zero, so the name is built from n.
        ssize_t n = readlink(path.c_str(), name, sizeof name - 1);
        if (n > 0) return "the device " + std::string(name, static_cast<size_t>(n));
        return "a device";
    }
    return "a folder or other file";
}
