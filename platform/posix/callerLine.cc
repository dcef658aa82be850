#include "platform/callerLine.h"

#include <fcntl.h>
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

enum class LineKind { stdio, socket, serial };

struct CallerLine {
    bool open;
    LineKind kind;
    int inFd, outFd;
    bool termiosSaved;
    struct termios savedTermios;
    uint8_t buffer[512];
    int bufferStart, bufferEnd;
};

static CallerLine line = {false, LineKind::stdio, -1, -1, false, {}, {}, 0, 0};
bool posixLineExpected = false;

void lineExpected(bool expected) {
    posixLineExpected = expected;
    // A hang-up kept for a caller who, as the drop file now says, is local
    // after all was the sysop's terminal going away.
    if (!expected && posixLineFd < 0 && posixLineHungUp) exitProgram(128 + SIGHUP);
}

// The line named by CLAYV_LINE: empty or "stdio" for standard input and
// output, "socket:N" for an inherited descriptor, anything else a device.
static LineKind chosenKind(std::string& device, int& socketFd) {
    const char* choice = std::getenv("CLAYV_LINE");
    std::string text = choice == nullptr ? "" : choice;
    if (text.empty() || text == "stdio") return LineKind::stdio;
    if (text.rfind("socket:", 0) == 0) {
        char* end = nullptr;
        long fd = std::strtol(text.c_str() + 7, &end, 10);
        socketFd = (end != nullptr && *end == '\0' && fd >= 0 && fd < 65536) ? static_cast<int>(fd) : -1;
        return LineKind::socket;
    }
    device = text;
    return LineKind::serial;
}

bool posixLineOnStdio() {
    std::string device;
    int socketFd = -1;
    return chosenKind(device, socketFd) == LineKind::stdio;
}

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

bool lineOpen() {
    if (line.open) return true;
    std::string device;
    int socketFd = -1;
    line.kind = chosenKind(device, socketFd);
    line.termiosSaved = false;
    // A hang-up that came before (during start-up, or while the line was
    // released for the sysop's shell) stays in force.
    line.bufferStart = line.bufferEnd = 0;
    switch (line.kind) {
    case LineKind::stdio:
        line.inFd = 0;
        line.outFd = 1;
        break;
    case LineKind::socket:
        if (socketFd < 0 || fcntl(socketFd, F_GETFD) < 0) return false;
        line.inFd = line.outFd = socketFd;
        fcntl(socketFd, F_SETFD, FD_CLOEXEC);
        break;
    case LineKind::serial: {
        int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        line.inFd = line.outFd = fd;
        break;
    }
    }
    struct stat info;
    if (fstat(line.inFd, &info) != 0 || fstat(line.outFd, &info) != 0) return false;
    if (isatty(line.inFd)) setRaw(line.inFd, line.kind == LineKind::serial);
    if (S_ISSOCK(info.st_mode)) setNoDelay(line.outFd);
    line.open = true;
    posixLineFd = line.inFd;
    return true;
}

bool lineIsOpen() { return line.open; }

static void hangUp() { posixLineHungUp = 1; }

void lineWrite(const uint8_t* bytes, int count) {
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

void lineWriteByte(uint8_t byte) { lineWrite(&byte, 1); }

// Reads what is waiting into the buffer without blocking; notes a hang-up.
static void fill() {
    if (line.bufferStart < line.bufferEnd || posixLineHungUp) return;
    struct pollfd ready = {line.inFd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return;
    if (ready.revents & POLLIN) {
        ssize_t n = ::read(line.inFd, line.buffer, sizeof line.buffer);
        if (n > 0) {
            line.bufferStart = 0;
            line.bufferEnd = static_cast<int>(n);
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
    if (line.kind == LineKind::serial) ::close(line.inFd);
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

// What the drop file said of the connection; CLAYV_LINE rules over it.
static LineSource droppedSource = LineSource::standardIo;
static int droppedHandle = -1;
static bool telnetWanted = true;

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
