// The sysop's side of a node's console on POSIX. It trusts nothing it finds
// in the door folder: nodes/ must be a folder that only a user the sysop
// trusts can have put a socket in, and each socket a socket answered by that
// user's (or root's) process.
#include "platform/watchLink.h"

#include <dirent.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "codec/watchProtocol.h"
#include "platform/clock.h"
#include "platform/posix/fullWrite.h"
#include "platform/posix/posixShared.h"

// Examines nodes/, connects to a socket and carries frames and keys between the two ends. The
// owner recorded by watchLinkExamineNodes is what watchLinkConnect measures the answering process
// against; it does not look at the verdict, so callers must have accepted that first. The
// descriptor in the resulting WatchLink then serves sending, waiting and reading until
// watchLinkClose. The terminal calls use the state shared in posixShared.h instead.
static WatchUser userOf(uid_t id) {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[1024];
    bool named = getpwuid_r(id, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr;
    return WatchUser{static_cast<uint32_t>(id), named ? found->pw_name : ""};
}

WatchFolder watchLinkExamineNodes() {
    WatchFolder folder{watchFolderTrusted, "", WatchUser{0, ""}, false, false};
    struct stat info;
    // lstat does not follow a symbolic link, so a link is seen as itself and not as the folder it
    // points to.
    if (lstat("nodes", &info) != 0) {
        folder.verdict = errno == ENOENT ? watchFolderMissing : watchFolderUnexamined;
        folder.systemError = std::strerror(errno);
        return folder;
    }
    uid_t me = geteuid();
    folder.owner = userOf(info.st_uid);
    folder.asRoot = me == 0;
    folder.asOwnerOrRoot = me == 0 || me == info.st_uid;
    struct stat here;
    // Root may also accept a folder owned by whoever owns the working directory: with both owned
    // by uid 1000, root gets past the stranger test below.
    bool doorFolderOwner = me == 0 && lstat(".", &here) == 0 && here.st_uid == info.st_uid;
    // The first case that matches decides, so a link is reported as a link whatever its owner or
    // mode bits.
    if (S_ISLNK(info.st_mode)) {
        folder.verdict = watchFolderLink;
    } else if (!S_ISDIR(info.st_mode)) {
        folder.verdict = watchFolderNotFolder;
    } else if (info.st_uid != me && info.st_uid != 0 && !doorFolderOwner) {
        folder.verdict = watchFolderStranger;
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Mode 0775 ends here because of its group write bit; 0755 keeps the trusted verdict set
        // at the start.
        folder.verdict = watchFolderShared;
    }
    return folder;
}

// The list is emptied before the folder is opened, so a failure leaves no old names; "." and ".."
// come through like other entries.
bool watchLinkListNodes(std::vector<std::string>& names, std::string& systemError) {
    names.clear();
    DIR* directory = opendir("nodes");
    if (directory == nullptr) {
        systemError = std::strerror(errno);
        return false;
    }
    while (struct dirent* entry = readdir(directory)) names.push_back(entry->d_name);
    closedir(directory);
    return true;
}

static WatchLink failed(WatchLinkFault fault, int error) {
    return WatchLink{-1, fault, WatchUser{0, ""}, fault == watchLinkSystemError ? std::strerror(error) : ""};
}

// A socket file left behind without a listener gives ECONNREFUSED, which counts as no door, just
// like a missing path.
static WatchLink fromError(int error) {
    if (error == ENOENT || error == ECONNREFUSED) return failed(watchLinkNoDoor, error);
    if (error == ETIMEDOUT) return failed(watchLinkNoAnswer, error);
    return failed(watchLinkSystemError, error);
}

WatchLink watchLinkConnect(const std::string& path, const WatchFolder& folder) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return fromError(errno);
    if (!S_ISSOCK(info.st_mode)) return failed(watchLinkNotSocket, EINVAL);
    int fd = posixWatchConnect(path.c_str());
    if (fd < 0) return fromError(errno);
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, so the test concerns the process answering, not the
    // owner of the socket file.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        (peer.uid != folder.owner.id && peer.uid != 0)) {
        close(fd);
        WatchLink link = failed(watchLinkStranger, EPERM);
        link.peer = userOf(peer.uid);
        return link;
    }
    return WatchLink{fd, watchLinkUp, WatchUser{0, ""}, ""};
}

void watchLinkClose(WatchLink& link) {
    if (link.fd >= 0) close(link.fd);
    // With -1 stored, a second close does nothing, even if the system has since reused the number.
    link.fd = -1;
}

void watchLinkSend(const WatchLink& link, uint8_t type, const std::string& payload) {
    std::string framed;
    watchAppendFrame(framed, type, payload);
    fullWrite(link.fd, framed.data(), framed.size(), FullWritePatience{0, 0, true});
}

WatchLinkReady watchLinkWait(const WatchLink& link, bool withTerminal, int64_t deadlineMicros) {
    int terminalFd = withTerminal ? posixTerminalFd() : -1;
    struct pollfd watched[2] = {{link.fd, POLLIN, 0}, {terminalFd, POLLIN, 0}};
    // Serving signals alone keeps the wait from taking the keys itself, so they stay for
    // watchTerminalRead.
    posixWaitOn(deadlineMicros, posixServeSignals, watched, terminalFd >= 0 ? 2 : 1);
    return WatchLinkReady{watched[0].revents != 0, terminalFd >= 0 && watched[1].revents != 0};
}

// A read's count, 0 for the end or an error, -1 for nothing after all.
static int readResult(ssize_t n) {
    if (n > 0) return static_cast<int>(n);
    return n < 0 && (errno == EINTR || errno == EAGAIN) ? -1 : 0;
}

int watchLinkRead(const WatchLink& link, uint8_t* buffer, int size) {
    return readResult(read(link.fd, buffer, static_cast<size_t>(size)));
}

// Having no terminal gives -1, nothing came, because 0 would mean that it has gone.
int watchTerminalRead(uint8_t* keys, int size) {
    int fd = posixTerminalFd();
    if (fd < 0) return -1;
    return readResult(read(fd, keys, static_cast<size_t>(size)));
}

bool watchTerminalResized() {
    if (!posixTerminalResized) return false;
    // Cleared on asking, so several changes between two calls are reported once.
    posixTerminalResized = 0;
    return true;
}

void watchTerminalSize(int& rows, int& columns, bool reread) { posixTerminalSize(rows, columns, reread); }

void watchTerminalWrite(const std::string& bytes) { posixTerminalWrite(bytes.data(), bytes.size()); }

bool watchStandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
