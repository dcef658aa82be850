#include "platform/posix/callerLineChoice.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/posix/posixShared.h"

// What the drop file said of the connection; the line the sysop named rules
// over it.
static LineSource droppedSource = LineSource::standardIo;
static int droppedHandle = -1;
static std::string namedLine;

void lineSetNamed(const std::string& setting) { namedLine = setting; }

// Telnet handling for socket lines (TELNET OFF turns it off).
static bool telnetWanted = true;

void lineSetSource(LineSource source, int handle) {
    droppedSource = source;
    droppedHandle = handle;
}

void lineSetTelnet(bool on) { telnetWanted = on; }

// Accepts a number from 0 to 65535 with nothing after it: "12" gives 12, while "12x", an empty
// text and "70000" give -1.
static int descriptorNumber(const char* text) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would make a good
    // number look bad.
    errno = 0;
    long fd = std::strtol(text, &end, 10);
    bool whole = end != text && end != nullptr && *end == '\0' && errno == 0;
    return whole && fd >= 0 && fd < 65536 ? static_cast<int>(fd) : -1;
}

LineChoice posixLineChoice() {
    LineChoice choice = {LineKind::stdio, -1, false, "", "", ""};
    const std::string& text = namedLine;
    if (text.empty()) {
        if (droppedSource == LineSource::socketHandle) {
            choice.kind = LineKind::socket;
            choice.fd = droppedHandle;
            choice.telnet = telnetWanted;
        } else if (droppedSource == LineSource::serialHandle) {
            choice.kind = LineKind::serial;
            choice.fd = droppedHandle;
        }
        return choice;
    }
    if (text == "stdio") return choice;
    if (text.rfind("socket:", 0) == 0) {
        choice.kind = LineKind::socket;
        // Skips the 7 characters of "socket:". A bad number becomes -1, which lineOpen refuses.
        choice.fd = descriptorNumber(text.c_str() + 7);
        choice.telnet = telnetWanted;
        return choice;
    }
    if (text.rfind("tcp:", 0) == 0) {
        // HOST:PORT, the host possibly in brackets ([::1]:2000).
        choice.kind = LineKind::socket;
        std::string address = text.substr(4);
        // The last colon parts host from port, because an IPv6 address has colons of its own:
        // "[::1]:2000" gives "[::1]", then "::1" without brackets, and port "2000".
        size_t colon = address.rfind(':');
        if (colon != std::string::npos) {
            choice.host = address.substr(0, colon);
            choice.port = address.substr(colon + 1);
            if (choice.host.size() >= 2 && choice.host.front() == '[' && choice.host.back() == ']') {
                choice.host = choice.host.substr(1, choice.host.size() - 2);
            }
        }
        // lineOpen chooses to connect by a host that is not empty, so even a malformed address
        // must leave something here.
        if (choice.host.empty()) choice.host = "-";  // no usable address: the connection fails
        return choice;
    }
    choice.kind = LineKind::serial;
    choice.device = text;
    return choice;
}

bool posixLineOnStdio() { return posixLineChoice().kind == LineKind::stdio; }

bool lineHandleUsable(LineSource source, int handle) {
    if (handle < 0 || fcntl(handle, F_GETFD) < 0) return false;
    struct stat info;
    if (fstat(handle, &info) != 0) return false;
    if (source == LineSource::socketHandle) {
        struct sockaddr_storage peer;
        socklen_t size = sizeof peer;
        // getpeername succeeds only on a connected socket, so a listening one is refused.
        return S_ISSOCK(info.st_mode) && getpeername(handle, reinterpret_cast<struct sockaddr*>(&peer), &size) == 0;
    }
    if (source == LineSource::serialHandle) return isatty(handle) != 0;
    return false;
}

static bool canCarryCaller(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    // A regular file or /dev/null is none of these, so redirected standard input or output does
    // not pass as a caller.
    return S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode) || isatty(fd);
}

bool lineStandardIoUsable() { return canCarryCaller(0) && canCarryCaller(1); }

// A host that makes a pseudo-terminal for a door gives the door (or the
// shell that runs its command) a session of its own on it; a session led
// further up is the one the host was started in.
StandardIoKind lineStandardIoKind() {
    if (!lineStandardIoUsable()) return StandardIoKind::none;
    int terminalFd = isatty(0) ? 0 : isatty(1) ? 1 : -1;
    if (terminalFd < 0) return StandardIoKind::streams;
    pid_t session = tcgetsid(terminalFd);
    if (session < 0 || session == getpid() || session == getppid()) return StandardIoKind::doorsTerminal;
    return StandardIoKind::earlierTerminal;
}

// How long the door tries to reach the host's port; the host listens before
// it starts the door, so a connection that takes longer will not come.
static const int64_t connectMicros = 5000000;

// One address: a non-blocking connect waited on until the deadline.
static int connectTo(const struct addrinfo* address, int64_t deadline) {
    int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) {
            ::close(fd);
            return -1;
        }
        for (;;) {
            int64_t now = clockMicros();
            if (now >= deadline) {
                ::close(fd);
                return -1;
            }
            struct pollfd done = {fd, POLLOUT, 0};
            if (posixWaitOn(deadline, posixServeSignals, &done, 1) > 0) break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

int posixConnectToHost(const std::string& host, const std::string& port) {
    struct addrinfo wanted = {};
    wanted.ai_family = AF_UNSPEC;
    wanted.ai_socktype = SOCK_STREAM;
    wanted.ai_flags = AI_NUMERICSERV;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &wanted, &found) != 0) return -1;
    // All addresses share this deadline, counted from the end of the name lookup: if the first
    // fails after 4 seconds, 1 is left for the rest.
    int64_t deadline = clockMicros() + connectMicros;
    int fd = -1;
    for (const struct addrinfo* address = found; address != nullptr && fd < 0; address = address->ai_next) {
        fd = connectTo(address, deadline);
    }
    freeaddrinfo(found);
    return fd;
}
