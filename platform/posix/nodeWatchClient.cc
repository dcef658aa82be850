// The sysop's side of the console: rangedoor /WHO and rangedoor /WATCH n,
// run in the door folder. It trusts nothing it finds there: nodes/ must be
// a folder that only a user the sysop trusts can have put a socket in, each
// socket a socket answered by that user's (or root's) process, and what a
// door sends reaches the terminal only as the watcher's own screen draws it.
#include <dirent.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codec/cp437.h"
#include "codec/screen.h"
#include "codec/screenRender.h"
#include "codec/watchProtocol.h"
#include "codec/watchScreen.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "platform/nodeWatch.h"
#include "platform/posix/fullWrite.h"
#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

// The detach key: Ctrl-], as telnet has it.
static const uint8_t detachKey = 0x1d;
// How long a lister waits for a node's answer once connected.
static const int64_t answerMicros = 1000000;
// How long a note is shown over the status line on a terminal with no row
// below the screen, before the picture takes the row back.
static const int64_t noteOverMicros = 3000000;

static bool nodeNumberText(const std::string& text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

static std::string socketPath(const std::string& node) { return "nodes/" + node + ".sock"; }

static std::string userName(uid_t uid) {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return std::string("user ") + found->pw_name;
    }
    return "user id " + std::to_string(uid);
}

// nodes/ as the console finds it: whether it may be trusted, and whose it is.
struct NodesFolder {
    bool missing;          // there is none: no door runs here
    std::string problem;   // why it is not trusted; empty when it is
    uid_t owner;
};

// nodes/ is trusted when it is a real folder (not a link), writable by its
// owner alone, and its owner is this user or root; root also trusts the
// folder of the door folder's owner, the user the doors run as.
static NodesFolder examineNodesFolder() {
    NodesFolder folder{false, "", 0};
    struct stat info;
    if (lstat("nodes", &info) != 0) {
        folder.missing = errno == ENOENT;
        folder.problem = std::string("cannot examine nodes/: ") + std::strerror(errno);
        return folder;
    }
    folder.owner = info.st_uid;
    uid_t me = geteuid();
    struct stat here;
    bool doorFolderOwner = me == 0 && lstat(".", &here) == 0 && here.st_uid == info.st_uid;
    if (S_ISLNK(info.st_mode)) {
        folder.problem = "nodes/ is a symbolic link, not a folder; not using it";
    } else if (!S_ISDIR(info.st_mode)) {
        folder.problem = "nodes/ is not a folder; not using it";
    } else if (info.st_uid != me && info.st_uid != 0 && !doorFolderOwner) {
        folder.problem = "nodes/ belongs to " + userName(info.st_uid) + ", not to you" +
                         (me == 0 ? " or the door folder's owner" : "") + "; only that user and root may use its console";
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        folder.problem = "nodes/ may be written by users other than its owner; not using it";
    }
    return folder;
}

// Connects to a node's socket in a trusted nodes/: it must be a socket, and
// the process answering on it the folder's owner's or root's. -1 with errno
// (ENOENT, ECONNREFUSED: no door there; ETIMEDOUT: it does not answer), or
// with problem saying what is wrong.
static int connectNode(const std::string& path, const NodesFolder& folder, std::string& problem) {
    problem.clear();
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return -1;
    if (!S_ISSOCK(info.st_mode)) {
        problem = path + " is not a socket";
        errno = EINVAL;
        return -1;
    }
    int fd = posixWatchConnect(path.c_str());
    if (fd < 0) return -1;
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || (peer.uid != folder.owner && peer.uid != 0)) {
        problem = path + " is answered by " + userName(peer.uid) + ", not by nodes/'s owner; not using it";
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

static bool sendAll(int fd, const std::string& bytes) {
    return fullWrite(fd, bytes.data(), bytes.size(), FullWritePatience{0, 0, true});
}

static void sendFrame(int fd, uint8_t type, const std::string& payload) {
    std::string framed;
    watchAppendFrame(framed, type, payload);
    sendAll(fd, framed);
}

// Text from a door, in the PC character set, as UTF-8 for this terminal.
static std::string shown(const std::string& text) {
    std::string out;
    for (char ch : text) {
        uint8_t byte = static_cast<uint8_t>(ch);
        if (byte < 32 || byte == 127) {
            out += '?';
        } else {
            cp437AppendUtf8(byte, out);
        }
    }
    return out;
}

static std::vector<std::string> splitTabs(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = text.find('\t', start);
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// One node's status line, or empty with error set when its door does not
// answer in time (ETIMEDOUT) or closes unanswered (ECONNABORTED).
static std::string askNode(int fd, int& error) {
    error = 0;
    sendFrame(fd, watchQuery, "");
    WatchParser parser;
    watchParserStart(parser, watchReplyMaxPayload);
    WatchFrame frame;
    std::string info;
    int64_t giveUp = clockMicros() + answerMicros;
    for (;;) {
        int64_t now = clockMicros();
        if (now >= giveUp) break;
        struct pollfd input = {fd, POLLIN, 0};
        if (posixPoll(&input, 1, giveUp - now) <= 0) continue;
        uint8_t buffer[1024];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            error = ECONNABORTED;
            break;
        }
        const uint8_t* bytes = buffer;
        size_t count = static_cast<size_t>(n);
        if (watchParse(parser, bytes, count, frame) && frame.type == watchInfo) {
            info = frame.payload;
            break;
        }
        if (parser.failed) break;
    }
    close(fd);
    if (info.empty() && error == 0) error = ETIMEDOUT;
    return info;
}

static void printRow(const std::string& node, const std::string& caller, const std::string& left,
                     const std::string& since, const std::string& doing) {
    std::printf("%-5s %-31s %-7s %-9s %s\n", node.c_str(), caller.c_str(), left.c_str(), since.c_str(),
                doing.c_str());
}

// A socket of nodes/: "<node>.sock" the node's door, "<node>-<pid>.sock" an
// older door of that node, still running, whose socket a newer door of the
// node took over.
struct NodeSocket {
    int node;
    int olderPid;   // 0 for the node's current door
    std::string name;
};

static bool parseSocketName(const std::string& name, NodeSocket& socket) {
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) return false;
    std::string stem = name.substr(0, name.size() - 5);
    size_t dash = stem.find('-');
    std::string number = stem.substr(0, dash);
    std::string pid = dash == std::string::npos ? "" : stem.substr(dash + 1);
    if (!nodeNumberText(number)) return false;
    if (dash != std::string::npos && (pid.empty() || pid.size() > 9 ||
                                      !std::all_of(pid.begin(), pid.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))) {
        return false;
    }
    socket = NodeSocket{std::stoi(number), pid.empty() ? 0 : std::stoi(pid), name};
    return true;
}

int nodeWatchWho() {
    NodesFolder folder = examineNodesFolder();
    if (folder.missing) {
        std::printf("No node is running in this folder.\n");
        return 0;
    }
    if (!folder.problem.empty()) {
        std::fprintf(stderr, "rangedoor: %s\n", folder.problem.c_str());
        return 1;
    }
    DIR* directory = opendir("nodes");
    if (directory == nullptr) {
        std::fprintf(stderr, "rangedoor: cannot read nodes/: %s\n", std::strerror(errno));
        return 1;
    }
    std::vector<NodeSocket> sockets;
    while (struct dirent* entry = readdir(directory)) {
        NodeSocket socket;
        if (parseSocketName(entry->d_name, socket)) sockets.push_back(socket);
    }
    closedir(directory);
    std::sort(sockets.begin(), sockets.end(), [](const NodeSocket& a, const NodeSocket& b) {
        return a.node != b.node ? a.node < b.node : a.olderPid < b.olderPid;
    });
    int running = 0;
    for (const NodeSocket& socket : sockets) {
        std::string node = std::to_string(socket.node);
        std::string problem;
        int fd = connectNode("nodes/" + socket.name, folder, problem);
        int error = fd < 0 ? errno : 0;
        if (fd < 0 && problem.empty() && (error == ECONNREFUSED || error == ENOENT)) continue;  // a door that has gone
        if (running == 0) printRow("Node", "Caller", "Left", "Since", "Doing");
        ++running;
        std::string info = fd >= 0 ? askNode(fd, error) : "";
        if (info.empty()) {
            std::string why = !problem.empty()           ? problem
                              : error == ETIMEDOUT       ? "node " + node + " does not answer"
                              : error == ECONNABORTED && geteuid() != 0 && geteuid() != folder.owner
                                  ? "not allowed: only " + userName(folder.owner) + " and root may ask"
                              : error == ECONNABORTED    ? "node " + node + " closed the connection unanswered"
                                                         : std::strerror(error);
            printRow(node, "", "", "", why);
            continue;
        }
        std::vector<std::string> fields = splitTabs(info);
        fields.resize(5);
        std::string doing = shown(fields[3]);
        if (socket.olderPid != 0) {
            doing = "older door (pid " + std::to_string(socket.olderPid) + "), still running: " + doing;
        }
        printRow(node, shown(fields[1]), shown(fields[2]), shown(fields[4]), doing);
    }
    if (running == 0) std::printf("No node is running in this folder.\n");
    std::fflush(stdout);
    return 0;
}

// The watcher's terminal: the node's screen as the door sent it, the
// picture of it this terminal shows, and the note beside it.
struct Watcher {
    WatchScreen screen;
    RenderState render;
    int top;
    std::string note;
    int64_t noteOverUntil;
    std::string frame;
};

static void drawPicture(Watcher& watcher) {
    static Screen view;
    bool noteOver = clockMicros() < watcher.noteOverUntil;
    watchScreenView(watcher.screen, watcher.render.terminalRows, watcher.note, noteOver, watcher.top, view);
    watcher.frame.clear();
    screenRender(watcher.render, view, watcher.frame);
    posixTerminalWrite(watcher.frame.data(), watcher.frame.size());
}

static void setNote(Watcher& watcher, const std::string& note) {
    watcher.note = note;
    watcher.noteOverUntil = clockMicros() + noteOverMicros;
}

// How a watch ended, said once the terminal is given back: on the note's
// row, cleared whole, when the terminal has one below the picture, else on
// a line of its own below it.
static int finish(const Watcher& watcher, const std::string& message, int code) {
    terminalStop();
    if (isatty(1)) {
        int rows = watcher.render.terminalRows;
        int noteRow = watchScreenNoteRow(watcher.screen, rows);
        if (noteRow > watcher.screen.screen.rows) {
            std::printf("\x1b[%d;1H\x1b[0m\x1b[2K", noteRow);
        } else {
            std::printf("\x1b[%d;1H\x1b[0m\r\n\x1b[2K", rows);
        }
    }
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    return code;
}

static std::string endMessage(const std::string& node, const std::string& payload) {
    int code = payload.empty() ? 0 : static_cast<uint8_t>(payload[0]);
    std::string how = payload.size() > 1 ? shown(payload.substr(1)) : "";
    std::string message = "Node " + node + " has ended";
    if (!how.empty()) message += ": " + how;
    return message + " (exit code " + std::to_string(code) + ").";
}

// Whether the node's door still answers on its socket: it closed this
// watcher's connection without its end frame, because the watcher fell
// behind, or it is gone.
static bool doorStillThere(const std::string& node, const NodesFolder& folder) {
    std::string problem;
    int probe = connectNode(socketPath(node), folder, problem);
    if (probe < 0) return false;
    close(probe);
    return true;
}

int nodeWatchWatch(const std::string& node) {
    if (!nodeNumberText(node)) {
        std::fprintf(stderr, "rangedoor: /WATCH takes a node number, e.g. /WATCH 1\n");
        return 2;
    }
    NodesFolder folder = examineNodesFolder();
    if (folder.missing) {
        std::fprintf(stderr, "rangedoor: node %s is not running here\n", node.c_str());
        return 1;
    }
    if (!folder.problem.empty()) {
        std::fprintf(stderr, "rangedoor: %s\n", folder.problem.c_str());
        return 1;
    }
    std::string problem;
    int fd = connectNode(socketPath(node), folder, problem);
    if (fd < 0) {
        int error = errno;
        if (!problem.empty()) {
            std::fprintf(stderr, "rangedoor: %s\n", problem.c_str());
        } else if (error == ENOENT || error == ECONNREFUSED) {
            std::fprintf(stderr, "rangedoor: node %s is not running here\n", node.c_str());
        } else if (error == ETIMEDOUT) {
            std::fprintf(stderr, "rangedoor: node %s does not answer\n", node.c_str());
        } else {
            std::fprintf(stderr, "rangedoor: cannot reach node %s: %s\n", node.c_str(), std::strerror(error));
        }
        return 1;
    }
    screenReset(25);
    if (!terminalStart()) {
        close(fd);
        std::fprintf(stderr, "rangedoor: /WATCH needs a terminal\n");
        return 1;
    }
    // The terminal's own picture is a blank screen, drawn once; from then on
    // the watcher draws the node's screen on it itself, and at the end only
    // the modes and the cursor are given back, so the door's last picture
    // stays.
    posixTerminalResized = 0;
    terminalFlush();
    static Watcher watcher;
    watchScreenStart(watcher.screen);
    watcher.render.valid = false;
    watcher.render.bellsSounded = 0;
    posixTerminalSize(watcher.render.terminalRows, watcher.render.terminalColumns, false);
    watcher.top = 1;
    setNote(watcher, "Watching node " + node + ". Ctrl-] detaches; the door plays on.");
    sendFrame(fd, watchHello, watchHelloPayload(watcher.render.terminalRows, watcher.render.terminalColumns));
    drawPicture(watcher);

    WatchParser parser;
    watchParserStart(parser, watchReplyMaxPayload);
    WatchFrame frame;
    bool heard = false;
    bool noteOver = true;
    for (;;) {
        if (posixTerminalResized) {
            posixTerminalResized = 0;
            posixTerminalSize(watcher.render.terminalRows, watcher.render.terminalColumns, true);
            watcher.render.valid = false;
            drawPicture(watcher);
        }
        // A note over the status line gives the row back when its time is up.
        int64_t timeout = -1;
        if (noteOver) {
            int64_t now = clockMicros();
            timeout = watcher.noteOverUntil > now ? watcher.noteOverUntil - now : 0;
            if (timeout == 0) {
                noteOver = false;
                drawPicture(watcher);
                timeout = -1;
            }
        }
        int terminalFd = posixTerminalFd();
        struct pollfd watched[2] = {{fd, POLLIN, 0}, {terminalFd, POLLIN, 0}};
        posixPoll(watched, terminalFd >= 0 ? 2 : 1, timeout);
        if (watched[0].revents != 0) {
            uint8_t buffer[16384];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fd);
                if (!heard) return finish(watcher, "Node " + node + " refused the console.", 1);
                return finish(watcher, doorStillThere(node, folder)
                                           ? "Node " + node + " dropped this watcher, which fell behind; it plays on."
                                           : "The door of node " + node + " went away.",
                              1);
            }
            heard = true;
            const uint8_t* bytes = buffer;
            size_t count = static_cast<size_t>(n);
            while (watchParse(parser, bytes, count, frame)) {
                if (frame.type == watchOutput) {
                    watchScreenFeed(watcher.screen, frame.payload.data(), frame.payload.size());
                } else if (frame.type == watchNote) {
                    setNote(watcher, frame.payload);
                    noteOver = true;
                } else if (frame.type == watchEnd) {
                    close(fd);
                    drawPicture(watcher);
                    return finish(watcher, endMessage(node, frame.payload), 0);
                }
            }
            drawPicture(watcher);
            if (parser.failed) {
                close(fd);
                return finish(watcher, "Node " + node + " sent what no door sends; detached.", 1);
            }
        }
        if (terminalFd >= 0 && watched[1].revents != 0) {
            uint8_t keys[watchRequestMaxPayload];
            ssize_t n = read(terminalFd, keys, sizeof keys);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                sendFrame(fd, watchDetach, "");
                close(fd);
                return finish(watcher, "The terminal went away; detached from node " + node + ".", 1);
            }
            const uint8_t* begin = keys;
            const uint8_t* end = keys + n;
            const uint8_t* detach = std::find(begin, end, detachKey);
            if (detach != keys) {
                sendFrame(fd, watchKeys, std::string(reinterpret_cast<const char*>(keys),
                                                     static_cast<size_t>(detach - keys)));
            }
            if (detach != end) {
                sendFrame(fd, watchDetach, "");
                close(fd);
                return finish(watcher, "Detached from node " + node + "; it plays on.", 0);
            }
        }
    }
}
