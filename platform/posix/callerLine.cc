#include "platform/callerLine.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/exitChain.h"
#include "platform/posix/posixShared.h"
#include "platform/telnet.h"

enum class LineKind { stdio, socket, serial };

struct CallerLine {
    bool open;
    LineKind kind;
    int inFd, outFd;
    bool ownsFd;              // a device the line opened itself, closed on release
    bool termiosSaved;
    struct termios savedTermios;
    bool telnet;              // telnet commands taken out, 255 doubled
    TelnetState telnetState;
    int telnetFd;             // the connection the telnet state belongs to
    uint8_t buffer[512];
    int bufferStart, bufferEnd;
};

static CallerLine line = {false, LineKind::stdio, -1, -1, false, false, {}, false, {}, -1, {}, 0, 0};

// What the drop file said of the connection; CLAYV_LINE rules over it.
static LineSource droppedSource = LineSource::standardIo;
static int droppedHandle = -1;
static bool telnetWanted = true;
// The connection made to a host's port (tcp:HOST:PORT), kept over a release
// so that the line can be taken up again after the sysop's shell.
static int connectedFd = -1;

bool posixLineExpected = false;

void lineExpected(bool expected) {
    posixLineExpected = expected;
    // A hang-up kept for a caller who, as the drop file now says, is local
    // after all was the sysop's terminal going away.
    if (!expected && posixLineFd < 0 && posixLineHungUp) exitProgram(128 + SIGHUP);
}

// The line to use: CLAYV_LINE when set ("stdio"; "socket:N", an inherited
// descriptor carrying a raw telnet connection; "tcp:HOST:PORT", a
// connection to the host's port with telnet already taken out; anything
// else a serial device), otherwise what the drop file said.
struct LineChoice {
    LineKind kind;
    int fd;               // inherited descriptor, -1 for none or a bad one
    bool telnet;
    std::string device;   // serial device to open
    std::string host, port;
};

static int descriptorNumber(const char* text) {
    char* end = nullptr;
    errno = 0;
    long fd = std::strtol(text, &end, 10);
    bool whole = end != text && end != nullptr && *end == '\0' && errno == 0;
    return whole && fd >= 0 && fd < 65536 ? static_cast<int>(fd) : -1;
}

static LineChoice chosenLine() {
    LineChoice choice = {LineKind::stdio, -1, false, "", "", ""};
    const char* setting = std::getenv("CLAYV_LINE");
    std::string text = setting == nullptr ? "" : setting;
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
        choice.fd = descriptorNumber(text.c_str() + 7);
        choice.telnet = telnetWanted;
        return choice;
    }
    if (text.rfind("tcp:", 0) == 0) {
        // HOST:PORT, the host possibly in brackets ([::1]:2000).
        choice.kind = LineKind::socket;
        std::string address = text.substr(4);
        size_t colon = address.rfind(':');
        if (colon != std::string::npos) {
            choice.host = address.substr(0, colon);
            choice.port = address.substr(colon + 1);
            if (choice.host.size() >= 2 && choice.host.front() == '[' && choice.host.back() == ']') {
                choice.host = choice.host.substr(1, choice.host.size() - 2);
            }
        }
        if (choice.host.empty()) choice.host = "-";  // no usable address: the connection fails
        return choice;
    }
    choice.kind = LineKind::serial;
    choice.device = text;
    return choice;
}

bool posixLineOnStdio() { return chosenLine().kind == LineKind::stdio; }

static void setRaw(int fd, bool serial) {
    struct termios mode;
    if (tcgetattr(fd, &mode) != 0) return;
    line.savedTermios = mode;
    line.termiosSaved = true;
    cfmakeraw(&mode);
    mode.c_cflag |= CREAD | CS8;
    // On a modem line the carrier matters (no CLOCAL); elsewhere it does not.
    if (serial) {
        mode.c_cflag &= ~CLOCAL;
    }
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &mode);
}

static void setNoDelay(int fd) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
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
            if (posixPoll(&done, 1, deadline - now) > 0) break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Connects to the host's port: each address the name gives, in turn, within
// one bounded time. The descriptor, or -1.
static int connectToHost(const std::string& host, const std::string& port) {
    struct addrinfo wanted = {};
    wanted.ai_family = AF_UNSPEC;
    wanted.ai_socktype = SOCK_STREAM;
    wanted.ai_flags = AI_NUMERICSERV;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &wanted, &found) != 0) return -1;
    int64_t deadline = clockMicros() + connectMicros;
    int fd = -1;
    for (const struct addrinfo* address = found; address != nullptr && fd < 0; address = address->ai_next) {
        fd = connectTo(address, deadline);
    }
    freeaddrinfo(found);
    return fd;
}

bool lineOpen() {
    if (line.open) return true;
    LineChoice choice = chosenLine();
    line.kind = choice.kind;
    line.telnet = choice.telnet;
    line.ownsFd = false;
    line.termiosSaved = false;
    // A hang-up that came before (during start-up, or while the line was
    // released for the sysop's shell) stays in force.
    line.bufferStart = line.bufferEnd = 0;
    if (choice.kind == LineKind::stdio) {
        line.inFd = 0;
        line.outFd = 1;
    } else if (!choice.host.empty()) {
        if (connectedFd < 0) connectedFd = connectToHost(choice.host, choice.port);
        if (connectedFd < 0) return false;
        line.inFd = line.outFd = connectedFd;
    } else if (choice.kind == LineKind::socket || choice.device.empty()) {
        // An inherited socket or serial terminal: the host's descriptor,
        // kept from any program the door starts.
        if (choice.fd < 0 || fcntl(choice.fd, F_GETFD) < 0) return false;
        line.inFd = line.outFd = choice.fd;
        fcntl(choice.fd, F_SETFD, FD_CLOEXEC);
    } else {
        int fd = ::open(choice.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        line.inFd = line.outFd = fd;
        line.ownsFd = true;
    }
    struct stat info;
    if (fstat(line.inFd, &info) != 0 || fstat(line.outFd, &info) != 0) {
        if (line.ownsFd) ::close(line.inFd);
        return false;
    }
    if (isatty(line.inFd)) setRaw(line.inFd, line.kind == LineKind::serial);
    if (S_ISSOCK(info.st_mode)) setNoDelay(line.outFd);
    if (line.telnet && line.telnetFd != line.inFd) {
        telnetReset(line.telnetState);
        line.telnetFd = line.inFd;
    }
    line.open = true;
    posixLineFd = line.inFd;
    return true;
}

bool lineIsOpen() { return line.open; }

static void hangUp() { posixLineHungUp = 1; }

// Sends the bytes as they stand, waiting for room.
static void sendRaw(const uint8_t* bytes, int count) {
    if (!line.open || posixLineHungUp) return;
    int sent = 0;
    while (sent < count) {
        ssize_t n = ::write(line.outFd, bytes + sent, static_cast<size_t>(count - sent));
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (posixLineHungUp) return;
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            struct pollfd wait = {line.outFd, POLLOUT, 0};
            poll(&wait, 1, 100);
            continue;
        }
        // The caller has gone; the loss is noticed as carrier loss at the
        // next key wait.
        hangUp();
        return;
    }
}

void lineWrite(const uint8_t* bytes, int count) {
    if (!line.telnet) {
        sendRaw(bytes, count);
        return;
    }
    uint8_t escaped[512];
    for (int done = 0; done < count;) {
        int piece = count - done < 256 ? count - done : 256;
        sendRaw(escaped, telnetEscape(line.telnetState, bytes + done, piece, escaped));
        done += piece;
    }
}

void lineWriteByte(uint8_t byte) { lineWrite(&byte, 1); }

// Reads what is waiting into the buffer without blocking; notes a hang-up.
// On a telnet line the commands are taken out here (and answered), so the
// buffer holds only the caller's bytes; an end of file is seen all the same.
static void fill() {
    if (line.bufferStart < line.bufferEnd || posixLineHungUp) return;
    struct pollfd ready = {line.inFd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return;
    if (ready.revents & POLLIN) {
        // Read one byte into the buffer, so that telnet decoding in place
        // has room for a 255 held over from the last read.
        ssize_t n = ::read(line.inFd, line.buffer + 1, sizeof line.buffer - 1);
        if (n > 0) {
            line.bufferStart = 1;
            line.bufferEnd = 1 + static_cast<int>(n);
            if (line.telnet) {
                std::string answers;
                line.bufferStart = 0;
                line.bufferEnd = telnetDecode(line.telnetState, line.buffer + 1, static_cast<int>(n), line.buffer, answers);
                sendRaw(reinterpret_cast<const uint8_t*>(answers.data()), static_cast<int>(answers.size()));
            }
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            hangUp();
        }
    } else if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        hangUp();
    }
}

bool lineByteReady() {
    if (!line.open) return false;
    fill();
    return line.bufferStart < line.bufferEnd;
}

bool lineReadByte(uint8_t& byte) {
    if (!lineByteReady()) {
        byte = 0;
        return false;
    }
    byte = line.buffer[line.bufferStart++];
    return true;
}

bool linePeekByte(uint8_t& byte) {
    if (!lineByteReady()) {
        byte = 0;
        return false;
    }
    byte = line.buffer[line.bufferStart];
    return true;
}

bool lineCarrierLost() {
    if (!line.open || posixLineHungUp) return true;
    if (line.kind == LineKind::serial) {
        int status = 0;
        if (ioctl(line.inFd, TIOCMGET, &status) == 0 && !(status & TIOCM_CAR)) return true;
    }
    return false;
}

void lineDrain() {
    if (!line.open || posixLineHungUp) return;
    // Waits for the queued output to leave, for two seconds at most, so a
    // caller who stopped reading cannot hold the door.
    int64_t giveUp = clockMicros() + 2000000;
    for (;;) {
        int queued = 0;
        if (ioctl(line.outFd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
        if (clockMicros() >= giveUp) return;
        struct timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
    }
}

void lineRelease() {
    if (!line.open) return;
    lineDrain();
    if (line.termiosSaved) tcsetattr(line.inFd, TCSADRAIN, &line.savedTermios);
    if (line.ownsFd) ::close(line.inFd);
    line.open = false;
    posixLineFd = -1;
}

static speed_t speedFor(int bitsPerSecond) {
    switch (bitsPerSecond) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 576000: return B576000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    default: return B0;
    }
}

void lineSetRate(int bitsPerSecond) {
    if (!line.open || line.kind != LineKind::serial) return;
    speed_t speed = speedFor(bitsPerSecond);
    struct termios mode;
    if (speed == B0 || tcgetattr(line.inFd, &mode) != 0) return;
    cfsetispeed(&mode, speed);
    cfsetospeed(&mode, speed);
    tcsetattr(line.inFd, TCSADRAIN, &mode);
}

void lineSetSource(LineSource source, int handle) {
    droppedSource = source;
    droppedHandle = handle;
}

bool lineHandleUsable(LineSource source, int handle) {
    if (handle < 0 || fcntl(handle, F_GETFD) < 0) return false;
    struct stat info;
    if (fstat(handle, &info) != 0) return false;
    if (source == LineSource::socketHandle) {
        struct sockaddr_storage peer;
        socklen_t size = sizeof peer;
        return S_ISSOCK(info.st_mode) && getpeername(handle, reinterpret_cast<struct sockaddr*>(&peer), &size) == 0;
    }
    if (source == LineSource::serialHandle) return isatty(handle) != 0;
    return false;
}

static bool canCarryCaller(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    return S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode) || isatty(fd);
}

bool lineStandardIoUsable() { return canCarryCaller(0) && canCarryCaller(1); }

void lineSetTelnet(bool on) { telnetWanted = on; }

bool lineTelnetDropped() {
    static bool told = false;
    if (told || !line.telnet || !line.telnetState.noTelnet) return false;
    told = true;
    return true;
}
