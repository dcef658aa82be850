// The sysop's side of the console: rangedoor /WHO and rangedoor /WATCH n,
// run in the door folder.
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/exitChain.h"
#include "platform/nodeConsole.h"
#include "platform/posix/posixShared.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/watchProtocol.h"

// The detach key: Ctrl-], as telnet has it.
static const uint8_t detachKey = 0x1d;

// One to three digits and nothing else: this keeps slashes and dots out of the path that
// socketPath builds, and keeps std::stoi within range so that it cannot throw.
static bool nodeNumberText(const std::string& text) {
    return !text.empty() && text.size() <= 3 &&
           std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A relative path, so it is looked up from the current directory.
static std::string socketPath(const std::string& node) { return "nodes/" + node + ".sock"; }

// Connects to the node's socket; -1 with errno set when that fails.
static int connectTo(const std::string& path) { return posixConsoleConnect(path.c_str()); }

static bool sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// The result of sendAll is dropped: a connection that has gone shows up at the caller's next read
// of the socket, which is where it is handled.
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
        // A control byte would act on this terminal instead of being shown; ESC (27), for one,
        // could start an escape sequence, so it comes out as a question mark.
        if (byte < 32 || byte == 127) {
            out += '?';
        } else {
            cp437AppendUtf8(byte, out);
        }
    }
    return out;
}

// Empty fields are kept, so positions hold: "a\t\tb" gives "a", "" and "b", and an empty text
// gives one empty field.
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

// One node's status line, or empty when its door does not answer in time.
static std::string askNode(const std::string& path, int& error) {
    // On return, error is 0 when there is a status line, the errno of a failed connect,
    // ECONNABORTED for a connection closed before an answer, or ETIMEDOUT. nodeConsoleWho picks
    // its wording from these.
    error = 0;
    int fd = connectTo(path);
    if (fd < 0) {
        error = errno;
        return "";
    }
    sendFrame(fd, watchQuery, "");
    WatchParser parser;
    watchParserStart(parser, watchReplyMaxPayload);
    WatchFrame frame;
    std::string info;
    // The deadline of three seconds is fixed once, before the loop, so a door that sends its
    // answer in small pieces cannot stretch the wait.
    int64_t giveUp = clockMicros() + 3000000;
    for (;;) {
        int64_t now = clockMicros();
        if (now >= giveUp) break;
        struct pollfd input = {fd, POLLIN, 0};
        // Nothing ready can mean a signal as well as a timeout, so the loop goes back to the clock
        // to tell. The time passed is above zero here, as a negative one would wait without limit.
        if (posixPoll(&input, 1, giveUp - now) <= 0) continue;
        uint8_t buffer[1024];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            error = ECONNABORTED;  // closed unanswered: the door refused this user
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
    // A malformed reply also leaves the loop with error still 0, and so is listed as no answer.
    if (info.empty() && error == 0) error = ETIMEDOUT;
    return info;
}

static void printRow(const std::string& node, const std::string& caller, const std::string& left,
                     const std::string& since, const std::string& doing) {
    std::printf("%-5s %-31s %-7s %-9s %s\n", node.c_str(), caller.c_str(), left.c_str(), since.c_str(),
                doing.c_str());
}

int nodeConsoleWho() {
    DIR* folder = opendir("nodes");
    if (folder == nullptr) {
        // A folder that does not exist counts as no node running, which is a success; other
        // failures to open it end with code 1.
        if (errno == ENOENT) {
            std::printf("No node is running in this folder.\n");
            return 0;
        }
        std::fprintf(stderr, "rangedoor: cannot read nodes/: %s\n", std::strerror(errno));
        return 1;
    }
    std::vector<int> nodes;
    while (struct dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        // The shortest name that fits is six characters, such as "1.sock"; the size test comes
        // first so that the subtraction cannot wrap round.
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
        std::string number = name.substr(0, name.size() - 5);
        if (nodeNumberText(number)) nodes.push_back(std::stoi(number));
    }
    closedir(folder);
    // readdir gives names in no set order; sorting as numbers puts node 2 before node 10.
    std::sort(nodes.begin(), nodes.end());
    int running = 0;
    for (int node : nodes) {
        int error = 0;
        std::string info = askNode(socketPath(std::to_string(node)), error);
        // ECONNREFUSED is a socket file nobody listens on any more, ENOENT one removed since the
        // folder was read. Neither counts as running.
        if (error == ECONNREFUSED || error == ENOENT) continue;  // a door that has gone
        if (running == 0) printRow("Node", "Caller", "Left", "Since", "Doing");
        ++running;
        if (info.empty()) {
            std::string why = error == EACCES || error == ECONNABORTED ? "not allowed"
                              : error == ETIMEDOUT ? "no answer"
                                                   : std::strerror(error);
            printRow(std::to_string(node), "", "", "", why);
            continue;
        }
        std::vector<std::string> fields = splitTabs(info);
        // A short reply is filled up with empty fields and a long one cut, so the five indexes
        // below exist. The reply carries the last two the other way round from the table: field 4
        // is printed before field 3.
        fields.resize(5);
        printRow(shown(fields[0]), shown(fields[1]), shown(fields[2]), shown(fields[4]), shown(fields[3]));
    }
    if (running == 0) std::printf("No node is running in this folder.\n");
    std::fflush(stdout);
    return 0;
}

// How a watch ended, said once the terminal is given back.
static int finish(const std::string& message, int code) {
    terminalStop();
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    return code;
}

static std::string endMessage(const std::string& node, const std::string& payload) {
    // The first byte is the exit code and the rest the reason. The cast keeps codes above 127
    // positive where char is signed: a byte of 143 followed by "bye" from node 3 reads "Node 3 has
    // ended: bye (exit code 143)."
    int code = payload.empty() ? 0 : static_cast<uint8_t>(payload[0]);
    std::string how = payload.size() > 1 ? shown(payload.substr(1)) : "";
    std::string message = "Node " + node + " has ended";
    if (!how.empty()) message += ": " + how;
    return message + " (exit code " + std::to_string(code) + ").";
}

// Whether the node's door still answers on its socket: it closed this
// watcher's connection without its end frame, because the watcher fell
// behind, or it is gone.
static bool doorStillThere(const std::string& node) {
    // The probe is closed without sending a frame; that the connection was accepted is the whole
    // answer.
    int probe = connectTo(socketPath(node));
    if (probe < 0) return false;
    close(probe);
    return true;
}

// Returns 2 for a bad node number, 1 when the watch cannot start or breaks off, and 0 when the
// door ends or the user detaches. The connection is made before the terminal is started, so those
// errors print on an ordinary terminal; once it has started, each return closes the socket and
// goes through finish, which gives the terminal back.
int nodeConsoleWatch(const std::string& node) {
    if (!nodeNumberText(node)) {
        std::fprintf(stderr, "rangedoor: /WATCH takes a node number, e.g. /WATCH 1\n");
        return 2;
    }
    int fd = connectTo(socketPath(node));
    if (fd < 0) {
        // Kept at once, since later library calls may change errno.
        int error = errno;
        if (error == ENOENT || error == ECONNREFUSED) {
            std::fprintf(stderr, "rangedoor: node %s is not running here\n", node.c_str());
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
    // what the door sends is written as it comes, and at the end only the
    // modes and the cursor are given back, so the door's last picture stays.
    posixTerminalResized = 0;
    terminalFlush();
    int rows = 0, columns = 0;
    posixTerminalSize(rows, columns, false);
    sendFrame(fd, watchHello, watchHelloPayload(rows, columns));

    WatchParser parser;
    watchParserStart(parser, watchReplyMaxPayload);
    WatchFrame frame;
    // Tells a door that closed without sending a byte, reported as a refusal, from a connection
    // lost later on.
    bool heard = false;
    for (;;) {
        // The flag is cleared before the size is read, so a resize that comes in between sets it
        // again and is sent on the next turn. One that comes just before the wait still wakes
        // posixPoll through its signal pipe.
        if (posixTerminalResized) {
            posixTerminalResized = 0;
            posixTerminalSize(rows, columns, true);
            sendFrame(fd, watchSize, watchSizePayload(rows, columns));
        }
        int terminalFd = posixTerminalFd();
        struct pollfd watched[2] = {{fd, POLLIN, 0}, {terminalFd, POLLIN, 0}};
        // Without a terminal descriptor only the socket is watched, and the second entry keeps its
        // revents of 0. The -1 waits without limit.
        posixPoll(watched, terminalFd >= 0 ? 2 : 1, -1);
        // Any event counts, a hang-up or error too, so that the read below finds out what
        // happened.
        if (watched[0].revents != 0) {
            uint8_t buffer[16384];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fd);
                if (!heard) return finish("Node " + node + " refused the console.", 1);
                return finish(doorStillThere(node) ? "Node " + node + " dropped this watcher, which fell behind; it plays on." :
                                                     "The door of node " + node + " went away.", 1);
            }
            heard = true;
            const uint8_t* bytes = buffer;
            size_t count = static_cast<size_t>(n);
            // One read may bring several frames, or only part of one, so the parser lives across
            // reads and is asked until it has no whole frame left. Frames of other types are
            // passed over.
            while (watchParse(parser, bytes, count, frame)) {
                if (frame.type == watchOutput) {
                    posixTerminalWrite(frame.payload.data(), frame.payload.size());
                } else if (frame.type == watchEnd) {
                    close(fd);
                    return finish(endMessage(node, frame.payload), 0);
                }
            }
            // Looked at after the loop, so good frames that came ahead of the bad bytes have
            // already been acted on.
            if (parser.failed) {
                close(fd);
                return finish("Node " + node + " sent what no door sends; detached.", 1);
            }
        }
        if (terminalFd >= 0 && watched[1].revents != 0) {
            // As large as the biggest request payload, so whatever one read returns fits in a
            // single keys frame.
            uint8_t keys[watchRequestMaxPayload];
            ssize_t n = read(terminalFd, keys, sizeof keys);
            if (n <= 0) {
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                // The door is told of the detach even though the terminal is lost, before the
                // socket is closed.
                sendFrame(fd, watchDetach, "");
                close(fd);
                return finish("The terminal went away; detached from node " + node + ".", 1);
            }
            const uint8_t* begin = keys;
            const uint8_t* end = keys + n;
            // Keys ahead of the detach key still go to the door; the detach key and what follows
            // it do not. Reading "ab", 0x1d, "c" sends "ab" and then detaches, dropping "c".
            // Without a detach key, std::find gives end and the whole read is sent.
            const uint8_t* detach = std::find(begin, end, detachKey);
            // A detach key in first place leaves nothing to send, so no empty keys frame goes out.
            if (detach != keys) {
                sendFrame(fd, watchKeys, std::string(reinterpret_cast<const char*>(keys),
                                                     static_cast<size_t>(detach - keys)));
            }
            if (detach != end) {
                sendFrame(fd, watchDetach, "");
                close(fd);
                return finish("Detached from node " + node + "; it plays on.", 0);
            }
        }
    }
}
