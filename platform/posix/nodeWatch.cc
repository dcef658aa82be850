#include "platform/nodeWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "codec/cp437.h"
#include "codec/screen.h"
#include "codec/screenRender.h"
#include "codec/watchProtocol.h"
#include "platform/clock.h"
#include "platform/posix/posixShared.h"

// One peer on the node's socket: a lister until it says hello, then a
// watcher.
struct WatchConnection {
    int fd;                // -1: a free slot
    int id;                // told apart from the peers before it in the slot
    bool attached;
    WatchParser parser;
    RenderState render;
    std::string out;       // framed bytes the socket has not taken yet
    std::string note;      // sent at the next flush, for the watcher to show beside the picture
    int64_t helloBy;       // a peer that has not said hello (or asked) by then is closed; -1 once it has
};

static const int maxConnections = posixWatchMaxFds - 1;
// What a watcher may leave untaken beyond its socket's own buffer before
// it is dropped; a full picture fits several times.
static const size_t outLimit = 64 * 1024;
static const int socketBuffer = 64 * 1024;
// How long a new peer has to say hello or ask, so that peers that say
// nothing cannot hold the slots.
static const int64_t helloMicros = 2000000;
// What the watchers' keys kept for the door may add up to; beyond it, keys
// frames are dropped until the door takes what is kept.
static const size_t inboxLimit = 4096;
// How long a connect to a node's socket waits for a listener that does not
// take it (a door that is stuck, or no door at all behind the socket).
static const int64_t connectMicros = 1000000;

struct NodeWatch {
    int listenFd;          // -1: the door is not listening
    char path[40];         // nodes/<node>.sock
    char olderPath[48];    // nodes/<node>-<pid>.sock, where a newer door of the node moves it
    dev_t socketDevice;    // the socket file this door made, told from one made since
    ino_t socketInode;
    WatchConnection connections[maxConnections];
    int attached;
    int lastId;            // the id the newest peer was given
    WatchNodeStatus status;
    std::string ending;
    bool closing;          // the program is ending: watchers leave, nobody takes input
    std::deque<NodeWatchInput> inbox;  // what watchers sent, for the door to take
    size_t inboxBytes;     // the keys' bytes among it
    std::string frame;     // scratch for one render
    std::string framed;    // scratch for its frames
};

static NodeWatch listener = {-1, {}, {}, 0, 0, {}, 0, 0, {}, {}, false, {}, 0, {}, {}};

bool posixWatchActive() { return listener.listenFd >= 0; }
void nodeWatchSetStatus(const WatchNodeStatus& status) { listener.status = status; }
void nodeWatchSetEnding(const std::string& how) { listener.ending = how; }

bool posixWatchInputWaiting() { return !listener.inbox.empty(); }
bool nodeWatchWatched() { return listener.attached > 0; }

bool posixWatchPeered() {
    // The slots mean something only while the node listens.
    if (listener.listenFd < 0) return false;
    for (const WatchConnection& connection : listener.connections)
        if (connection.fd >= 0) return true;
    return !listener.inbox.empty();
}

bool nodeWatchTakeInput(NodeWatchInput& input) {
    if (listener.inbox.empty()) return false;
    input = std::move(listener.inbox.front());
    listener.inbox.pop_front();
    listener.inboxBytes -= input.keys.size();
    return true;
}

void nodeWatchQueueKey(const uint8_t* key, int count, int64_t arrivedMicros) {
    posixKeyboardQueue(key, count, arrivedMicros);
}

void nodeWatchNote(int watcher, const std::string& text) {
    for (WatchConnection& connection : listener.connections) {
        if (connection.fd >= 0 && connection.attached && connection.id == watcher) connection.note = text;
    }
}

// A watcher's coming to a node nobody watched, and the last one's leaving,
// are each kept once however often watchers come and go before the door
// looks.
static void keepWatchersEvent(NodeWatchEvent what) {
    if (!listener.inbox.empty() && listener.inbox.back().what == what) return;
    listener.inbox.push_back(NodeWatchInput{what, 0, "", clockMicros()});
}

// The folder holds sockets only its owner may reach: made 0700 when
// missing; an existing one must be ours and writable by nobody else, so
// that no other user can put a socket of theirs in our door's place.
static bool nodesFolderReady() {
    if (mkdir("nodes", 0700) != 0 && errno != EEXIST) return false;
    struct stat info;
    if (lstat("nodes", &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool posixWatchAddress(struct sockaddr_un& address, const char* path) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (std::strlen(path) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::strcpy(address.sun_path, path);
    return true;
}

// A listener whose queue is full makes a connect wait (a blocking one) or
// fail with EAGAIN (this one, which does not block): it is tried again every
// few milliseconds until the patience is spent, and then fails with
// ETIMEDOUT. The connected socket blocks again, its sends for a second at
// most.
int posixWatchConnect(const char* path) {
    struct sockaddr_un address;
    if (!posixWatchAddress(address, path)) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int64_t giveUp = clockMicros() + connectMicros;
    while (connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        if (error == EAGAIN && clockMicros() < giveUp) {
            posixWaitOn(clockMicros() + 10000, posixServeSignals, nullptr, 0);
            continue;
        }
        if (error == EINTR) continue;
        close(fd);
        errno = error == EAGAIN ? ETIMEDOUT : error;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct timeval patience = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    return fd;
}

// Makes room for this door's socket where another's is. A socket nobody
// answers on (its door was killed) or whose listener takes no connection (a
// stuck door) is removed. One that a running door answers on is moved aside
// to nodes/<node>-<pid>.sock: the host has given the node to this door's
// caller, so watching the node is this door's, and the older door can
// still be listed and watched there until it ends. Anything but a socket is
// left alone, and the door has no listener.
static bool makeRoom(const char* path, int node) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    int probe = posixWatchConnect(path);
    if (probe < 0) return (errno == ECONNREFUSED || errno == ETIMEDOUT) && unlink(path) == 0;
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    bool known = getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0;
    close(probe);
    if (!known) return false;
    char aside[48];
    std::snprintf(aside, sizeof aside, "nodes/%d-%d.sock", node, static_cast<int>(peer.pid));
    return rename(path, aside) == 0;
}

// The sockets older doors of the node were moved aside to, nodes/<node>-
// <pid>.sock, whose doors were killed before they could remove them: one
// nobody answers on is removed. One a door still answers on stays.
static void removeDeadOlderSockets(int node) {
    DIR* folder = opendir("nodes");
    if (folder == nullptr) return;
    char lead[16];
    std::snprintf(lead, sizeof lead, "%d-", node);
    size_t leadLength = std::strlen(lead);
    while (struct dirent* entry = readdir(folder)) {
        const char* name = entry->d_name;
        size_t length = std::strlen(name);
        if (length <= leadLength + 5 || std::strncmp(name, lead, leadLength) != 0 ||
            std::strcmp(name + length - 5, ".sock") != 0) {
            continue;
        }
        bool digits = true;
        for (size_t i = leadLength; i < length - 5; ++i) digits = digits && name[i] >= '0' && name[i] <= '9';
        char path[300];
        std::snprintf(path, sizeof path, "nodes/%s", name);
        struct stat info;
        if (!digits || lstat(path, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        int probe = posixWatchConnect(path);
        if (probe >= 0) {
            close(probe);
        } else if (errno == ECONNREFUSED) {
            unlink(path);
        }
    }
    closedir(folder);
}

static bool bindSocket(int fd, const struct sockaddr_un& address) {
    mode_t before = umask(0177);
    int result = bind(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address);
    umask(before);
    return result == 0;
}

bool nodeWatchOpen(int node) {
    if (listener.listenFd >= 0) return true;
    if (node < 0 || !nodesFolderReady()) return false;
    std::snprintf(listener.path, sizeof listener.path, "nodes/%d.sock", node);
    struct sockaddr_un address;
    if (!posixWatchAddress(address, listener.path)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    bool bound = bindSocket(fd, address);
    if (!bound && errno == EADDRINUSE && makeRoom(listener.path, node)) bound = bindSocket(fd, address);
    struct stat made;
    if (!bound || chmod(listener.path, 0600) != 0 || lstat(listener.path, &made) != 0 ||
        listen(fd, maxConnections) != 0) {
        if (bound) unlink(listener.path);
        close(fd);
        return false;
    }
    listener.socketDevice = made.st_dev;
    listener.socketInode = made.st_ino;
    std::snprintf(listener.olderPath, sizeof listener.olderPath, "nodes/%d-%d.sock", node, static_cast<int>(getpid()));
    removeDeadOlderSockets(node);
    for (WatchConnection& connection : listener.connections) connection.fd = -1;
    listener.listenFd = fd;
    listener.status.node = node;
    return true;
}

static void dropConnection(WatchConnection& connection) {
    if (connection.fd < 0) return;
    close(connection.fd);
    connection.fd = -1;
    connection.out.clear();
    connection.note.clear();
    if (!connection.attached) return;
    connection.attached = false;
    --listener.attached;
    if (listener.attached == 0 && !listener.closing) keepWatchersEvent(NodeWatchEvent::lastWatcherLeft);
}

// Hands over what the socket takes now; false when the peer has gone.
static bool writeOut(WatchConnection& connection) {
    while (!connection.out.empty()) {
        ssize_t n = send(connection.fd, connection.out.data(), connection.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            connection.out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// Queues framed bytes and hands over what the socket takes; a peer that
// has gone or lets too much pile up is dropped.
static void sendFramed(WatchConnection& connection, const std::string& framed) {
    connection.out += framed;
    if (!writeOut(connection) || connection.out.size() > outLimit) dropConnection(connection);
}

static void appendOutputFrames(std::string& framed, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += watchReplyMaxPayload) {
        watchAppendFrame(framed, watchOutput, bytes.substr(at, watchReplyMaxPayload));
    }
}

// The picture goes as the screen renderer makes it, for a terminal as large
// as the screen: the watcher keeps the whole screen and shows what its own
// terminal has room for. A note goes in a frame of its own, the watcher
// showing it beside the picture.
static void drawFor(WatchConnection& connection) {
    listener.frame.clear();
    screenRender(connection.render, localScreen, listener.frame);
    if (listener.frame.empty() && connection.note.empty() && connection.out.empty()) return;
    listener.framed.clear();
    appendOutputFrames(listener.framed, listener.frame);
    if (!connection.note.empty()) watchAppendFrame(listener.framed, watchNote, watchPlainText(connection.note));
    connection.note.clear();
    sendFramed(connection, listener.framed);
}

void posixWatchFlush() {
    if (listener.attached == 0) return;
    for (WatchConnection& connection : listener.connections) {
        if (connection.fd >= 0 && connection.attached) drawFor(connection);
    }
}

static void answerQuery(WatchConnection& connection) {
    connection.out.clear();
    watchAppendFrame(connection.out, watchInfo, watchInfoPayload(listener.status, clockMicros()));
    writeOut(connection);
    dropConnection(connection);
}

static void attach(WatchConnection& connection) {
    connection.attached = true;
    connection.helloBy = -1;
    if (++listener.attached == 1) keepWatchersEvent(NodeWatchEvent::firstWatcherCame);
    RenderState& render = connection.render;
    render.valid = false;
    render.terminalRows = screenMaxRows;
    render.terminalColumns = screenColumns;
    render.bellsSounded = localScreen.bellCount;
}

// A watcher's keys frame is kept whole for the door, which picks the keys it
// takes from it.
static void keepKeys(const WatchConnection& connection, const std::string& bytes) {
    if (listener.inboxBytes + bytes.size() > inboxLimit) return;
    listener.inbox.push_back(NodeWatchInput{NodeWatchEvent::keys, connection.id, bytes, clockMicros()});
    listener.inboxBytes += bytes.size();
}

// One checked frame; false when the peer is to be dropped.
static bool takeFrame(WatchConnection& connection, const WatchFrame& frame) {
    WatchRequest request;
    if (!watchCheckRequest(frame, request)) return false;
    if (!connection.attached) {
        if (request.type == watchQuery) {
            answerQuery(connection);
            return true;
        }
        if (request.type != watchHello) return false;
        attach(connection);
        return true;
    }
    switch (request.type) {
    case watchSize:
        // The watcher fits the picture to its terminal itself; it gets the
        // whole picture again.
        connection.render.valid = false;
        return true;
    case watchKeys:
        keepKeys(connection, frame.payload);
        return true;
    default:
        // A detach, or a frame a watcher never sends.
        return false;
    }
}

static void readFrom(WatchConnection& connection) {
    uint8_t buffer[512];
    ssize_t n = read(connection.fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        dropConnection(connection);
        return;
    }
    const uint8_t* bytes = buffer;
    size_t count = static_cast<size_t>(n);
    WatchFrame frame;
    while (connection.fd >= 0 && watchParse(connection.parser, bytes, count, frame)) {
        if (!takeFrame(connection, frame)) dropConnection(connection);
    }
    if (connection.fd >= 0 && connection.parser.failed) dropConnection(connection);
}

// Only the door's own user or root may come in.
static void acceptPeer() {
    int fd = accept4(listener.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    bool allowed = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                   (peer.uid == geteuid() || peer.uid == 0);
    WatchConnection* slot = nullptr;
    for (WatchConnection& connection : listener.connections) {
        if (connection.fd < 0) {
            slot = &connection;
            break;
        }
    }
    if (!allowed || slot == nullptr) {
        close(fd);
        return;
    }
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &socketBuffer, sizeof socketBuffer);
    slot->fd = fd;
    slot->id = ++listener.lastId;
    slot->attached = false;
    slot->out.clear();
    slot->note.clear();
    slot->helloBy = clockMicros() + helloMicros;
    watchParserStart(slot->parser, watchRequestMaxPayload);
}

int posixWatchPollFds(struct pollfd* fds, int room) {
    if (listener.listenFd < 0 || room <= 0) return 0;
    int count = 0;
    fds[count++] = {listener.listenFd, POLLIN, 0};
    for (const WatchConnection& connection : listener.connections) {
        if (connection.fd < 0 || count >= room) continue;
        short events = POLLIN;
        if (!connection.out.empty()) events |= POLLOUT;
        fds[count++] = {connection.fd, events, 0};
    }
    return count;
}

static WatchConnection* connectionOf(int fd) {
    for (WatchConnection& connection : listener.connections) {
        if (connection.fd == fd) return &connection;
    }
    return nullptr;
}

int64_t posixWatchDeadline() {
    int64_t earliest = -1;
    if (listener.listenFd < 0) return earliest;
    for (const WatchConnection& connection : listener.connections) {
        if (connection.fd < 0 || connection.helloBy < 0) continue;
        if (earliest < 0 || connection.helloBy < earliest) earliest = connection.helloBy;
    }
    return earliest;
}

void posixWatchService(const struct pollfd* fds, int count) {
    int before = listener.attached;
    int64_t now = clockMicros();
    for (WatchConnection& connection : listener.connections) {
        if (connection.fd >= 0 && connection.helloBy >= 0 && now >= connection.helloBy) dropConnection(connection);
    }
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == listener.listenFd) {
            acceptPeer();
            continue;
        }
        WatchConnection* connection = connectionOf(fds[i].fd);
        if (connection == nullptr) continue;
        if ((fds[i].revents & POLLOUT) && !writeOut(*connection)) {
            dropConnection(*connection);
            continue;
        }
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readFrom(*connection);
    }
    // A new watcher gets its picture at once, not at the end of a pause.
    if (listener.attached > before) posixWatchFlush();
}

// Removes this door's socket file, under its name or moved aside by a newer
// door, and never the newer door's (async-signal-safe: lstat and unlink).
static void removeOwnSocket() {
    for (const char* path : {listener.path, listener.olderPath}) {
        struct stat info;
        if (lstat(path, &info) == 0 && info.st_dev == listener.socketDevice && info.st_ino == listener.socketInode) {
            unlink(path);
        }
    }
}

// The last picture and how the node ended, with one short patience for all
// watchers together; then the socket goes.
void posixWatchEnd(int code) {
    if (listener.listenFd < 0) return;
    posixWatchFlush();
    std::string end(1, static_cast<char>(code & 0xff));
    end += watchPlainText(listener.ending);
    int64_t giveUp = clockMicros() + 200000;
    // Nobody takes input any more: the watchers' going is not kept.
    listener.closing = true;
    for (WatchConnection& connection : listener.connections) {
        if (connection.fd < 0) continue;
        if (connection.attached) {
            watchAppendFrame(connection.out, watchEnd, end);
            while (!connection.out.empty() && writeOut(connection) && !connection.out.empty() &&
                   clockMicros() < giveUp) {
                struct pollfd room = {connection.fd, POLLOUT, 0};
                posixWaitOn(clockMicros() + 20000, 0, &room, 1);
            }
        }
        dropConnection(connection);
    }
    close(listener.listenFd);
    listener.listenFd = -1;
    removeOwnSocket();
}

void posixWatchCrash() {
    if (listener.listenFd >= 0) removeOwnSocket();
}

