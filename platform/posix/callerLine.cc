#include "platform/callerLine.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "codec/telnet.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "platform/posix/posixShared.h"

enum class LineKind { stdio, socket, serial };

// What the line's output end is, for the final drain: how the bytes still
// in the kernel can be counted.
enum class OutputKind { other, pty, socket, pipe, serial };

struct CallerLine {
    bool open;
    LineKind kind;
    int inFd, outFd;
    bool ownsFd;              // a device the line opened itself, closed on release
    bool termiosSaved;
    struct termios savedTermios;
    int savedInFlags, savedOutFlags;  // file status flags before O_NONBLOCK, -1 when not changed
    OutputKind outputKind;
    bool telnet;              // telnet commands taken out, 255 doubled
    TelnetState telnetState;
    int telnetFd;             // the connection the telnet state belongs to
    uint8_t buffer[512];
    int bufferStart, bufferEnd;
    int64_t bufferArrived;    // when the buffered bytes were read
};

static CallerLine line = {false, LineKind::stdio, -1, -1, false, false, {}, -1, -1, OutputKind::other,
                          false, {}, -1, {}, 0, 0, 0};

// The output queue: the door's writes land here and go out as the line
// takes them, so no write ever blocks the door. 64 KiB hold the largest
// screen many times over; a writer that finds it full waits in the one wait
// (signals, the console and the stall limit heard meanwhile).
static const size_t outputCapacity = 64 * 1024;
static uint8_t outputQueue[outputCapacity];
static size_t outputStart = 0, outputEnd = 0;
// Since when the queue has held bytes the line would not take (-1 while it
// is empty or moving); the stall limit counts from here.
static int64_t stalledSince = -1;
static int64_t stallMicros = 60 * 1000000LL;
static bool stoppedReading = false;
// Bytes were queued since the last completed drain.
static bool writtenSinceDrain = false;
// A pseudo-terminal does not tell its slave whether the master has read
// what was written, so a drain gives the host this long to read the last
// bytes (bounded like every drain).
static const int64_t ptySettleMicros = 250000;
static const int64_t drainMicros = 2000000;
// When the one wait last found nothing to read on the line (-1: not since
// the last read); a look for a byte within freshLookMicros of it believes it.
static int64_t lookedEmptyAt = -1;
static const int64_t freshLookMicros = 1000;

// What the drop file said of the connection; the line the sysop named rules
// over it.
static LineSource droppedSource = LineSource::standardIo;
static int droppedHandle = -1;
static std::string namedLine;

void lineSetNamed(const std::string& setting) { namedLine = setting; }
static bool telnetWanted = true;
// The connection made to a host's port (tcp:HOST:PORT), kept over a release
// so that the line can be taken up again after the sysop's shell.
static int connectedFd = -1;

bool posixRemoteCaller = false;

void lineSetRemoteCaller(bool remote) {
    posixRemoteCaller = remote;
    // A hang-up kept for a caller who, as the drop file now says, is local
    // after all was the sysop's terminal going away.
    if (!remote && posixLineFd < 0 && posixLineHungUp) exitProgram(128 + SIGHUP);
}

// The line to use: the one the sysop named when set ("stdio"; "socket:N", an inherited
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

// The descriptor's flags before O_NONBLOCK was added (-1 when it was set
// already or cannot be read), for the release to put back: the standard
// input and output share their open file with the host.
static int makeNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_NONBLOCK)) return -1;
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return flags;
}

static OutputKind outputKindOf(int fd, const struct stat& info) {
    if (S_ISSOCK(info.st_mode)) return OutputKind::socket;
    if (S_ISFIFO(info.st_mode)) return OutputKind::pipe;
    if (line.kind == LineKind::serial) return OutputKind::serial;
    // A pseudo-terminal's slave (the standard input and output of a host
    // that runs its doors on one).
    if (isatty(fd) && major(info.st_rdev) >= 136 && major(info.st_rdev) <= 143) return OutputKind::pty;
    return isatty(fd) ? OutputKind::serial : OutputKind::other;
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
    line.outputKind = outputKindOf(line.outFd, info);
    line.savedInFlags = makeNonBlocking(line.inFd);
    line.savedOutFlags = line.outFd == line.inFd ? -1 : makeNonBlocking(line.outFd);
    outputStart = outputEnd = 0;
    stalledSince = -1;
    if (!posixLineHungUp) stoppedReading = false;
    lookedEmptyAt = -1;
    if (line.telnet && line.telnetFd != line.inFd) {
        telnetReset(line.telnetState);
        line.telnetFd = line.inFd;
    }
    line.open = true;
    posixLineFd = line.inFd;
    return true;
}

bool lineIsOpen() { return line.open; }

static void dropOutput() {
    outputStart = outputEnd = 0;
    stalledSince = -1;
}

static void hangUp() {
    posixLineHungUp = 1;
    dropOutput();
}

static size_t queued() { return outputEnd - outputStart; }

// Hands the line what it takes now; never waits. The stall clock restarts
// whenever bytes go and stops when the queue is empty.
static void pushOutput() {
    while (queued() > 0 && !posixLineHungUp) {
        ssize_t n = ::write(line.outFd, outputQueue + outputStart, queued());
        if (n > 0) {
            outputStart += static_cast<size_t>(n);
            stalledSince = clockMicros();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // The caller has gone; the loss is noticed as carrier loss at the
        // next key wait.
        hangUp();
        return;
    }
    if (queued() == 0) dropOutput();
}

static void queueBytes(const uint8_t* bytes, size_t count) {
    if (outputEnd + count > outputCapacity) {
        std::memmove(outputQueue, outputQueue + outputStart, queued());
        outputEnd -= outputStart;
        outputStart = 0;
    }
    if (queued() == 0) stalledSince = clockMicros();
    std::memcpy(outputQueue + outputEnd, bytes, count);
    outputEnd += count;
    writtenSinceDrain = true;
}

// Waits for room in the queue: in the one wait, where the stall limit can
// end it. While the program ends, the wait is bounded by the drain's time,
// and an end the host or the sysop asked for (a signal) does not wait.
static bool waitForRoom() {
    if (exitChainBegun()) {
        static int64_t giveUp = -1;
        if (posixEndRequested()) return false;
        if (giveUp < 0) giveUp = clockMicros() + drainMicros;
        posixWait(giveUp, posixWaitRoom | posixWaitHangUp);
    } else {
        posixWait(-1, posixWaitRoom | posixWaitHangUp);
    }
    return !posixLineHungUp && queued() < outputCapacity;
}

// Queues the bytes as they stand and sends what the line takes. With
// mayWait, a full queue is waited on; without, bytes that do not fit are
// dropped (the telnet answers given while serving the wait itself).
static void sendRaw(const uint8_t* bytes, int count, bool mayWait) {
    if (!line.open || posixLineHungUp || count <= 0) return;
    size_t left = static_cast<size_t>(count);
    if (!mayWait && outputCapacity - queued() < left) {
        pushOutput();
        if (outputCapacity - queued() < left) return;
    }
    while (left > 0) {
        if (queued() == outputCapacity) {
            pushOutput();
            if (posixLineHungUp) return;
            if (queued() == outputCapacity && !waitForRoom()) return;
            continue;
        }
        size_t piece = std::min(left, outputCapacity - queued());
        queueBytes(bytes, piece);
        bytes += piece;
        left -= piece;
    }
    pushOutput();
}

void lineWrite(const uint8_t* bytes, int count) {
    if (!line.telnet) {
        sendRaw(bytes, count, true);
        return;
    }
    uint8_t escaped[512];
    for (int done = 0; done < count;) {
        int piece = count - done < 256 ? count - done : 256;
        sendRaw(escaped, telnetEscape(line.telnetState, bytes + done, piece, escaped), true);
        done += piece;
    }
}

void lineWriteByte(uint8_t byte) { lineWrite(&byte, 1); }

// Reads what is waiting into the buffer without blocking; notes a hang-up.
// On a telnet line the commands are taken out here (and answered), so the
// buffer holds only the caller's bytes; an end of file is seen all the same.
static void fill() {
    if (!line.open || line.bufferStart < line.bufferEnd || posixLineHungUp) return;
    // The wait has just seen that nothing is there: a byte that comes now
    // wakes the next wait, so the look costs no read of its own.
    if (lookedEmptyAt >= 0 && clockMicros() - lookedEmptyAt < freshLookMicros) return;
    lookedEmptyAt = -1;
    // Read one byte into the buffer, so that telnet decoding in place has
    // room for a 255 held over from the last read.
    ssize_t n = ::read(line.inFd, line.buffer + 1, sizeof line.buffer - 1);
    if (n > 0) {
        line.bufferStart = 1;
        line.bufferEnd = 1 + static_cast<int>(n);
        line.bufferArrived = clockMicros();
        if (line.telnet) {
            std::string answers;
            line.bufferStart = 0;
            line.bufferEnd = telnetDecode(line.telnetState, line.buffer + 1, static_cast<int>(n), line.buffer, answers);
            sendRaw(reinterpret_cast<const uint8_t*>(answers.data()), static_cast<int>(answers.size()), false);
        }
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        hangUp();
    }
}

int posixLinePollFds(struct pollfd* fds, int room) {
    if (!line.open || posixLineHungUp || room < posixLineMaxFds) return 0;
    short input = line.bufferStart < line.bufferEnd ? 0 : POLLIN;
    // A socket's caller closing it is seen even while unread bytes wait.
    if (line.outputKind == OutputKind::socket) input |= POLLRDHUP;
    short output = queued() > 0 ? POLLOUT : 0;
    if (line.outFd == line.inFd) {
        fds[0] = {line.inFd, static_cast<short>(input | output), 0};
        return 1;
    }
    fds[0] = {line.inFd, input, 0};
    if (output == 0) return 1;
    fds[1] = {line.outFd, output, 0};
    return 2;
}

void posixLineService(const struct pollfd* fds, int count) {
    for (int i = 0; i < count && !posixLineHungUp; ++i) {
        short events = fds[i].revents;
        if ((fds[i].events & POLLIN) && !(events & POLLIN)) lookedEmptyAt = clockMicros();
        if (events & POLLOUT) pushOutput();
        if (events & POLLIN) {
            lookedEmptyAt = -1;
            fill();
        } else if (events & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) {
            hangUp();
        }
    }
}

int64_t posixLineDeadline() {
    if (!line.open || posixLineHungUp || stallMicros <= 0 || stalledSince < 0) return -1;
    return stalledSince + stallMicros;
}

void posixLineCheckStall(int64_t now) {
    int64_t deadline = posixLineDeadline();
    if (deadline < 0 || now < deadline) return;
    stoppedReading = true;
    hangUp();
}

bool posixLineBuffered() { return line.bufferStart < line.bufferEnd; }

bool posixLineHasRoom() { return queued() < outputCapacity; }

bool lineByteReady() {
    if (!line.open) return false;
    fill();
    return line.bufferStart < line.bufferEnd;
}

int64_t lineByteArrivedMicros() { return lineByteReady() ? line.bufferArrived : -1; }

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

bool lineCallerStoppedReading() { return stoppedReading; }

void lineSetStallLimit(int seconds) { stallMicros = seconds > 0 ? seconds * 1000000LL : 0; }

// Bytes the kernel still holds for the caller: unsent or unread on a socket
// or a pipe, unsent on a serial line. A pseudo-terminal tells its slave
// nothing of the kind (0).
static int kernelUnsent() {
    int unsent = 0;
    switch (line.outputKind) {
    case OutputKind::socket:
    case OutputKind::serial:
        if (ioctl(line.outFd, TIOCOUTQ, &unsent) != 0) return 0;
        return unsent;
    case OutputKind::pipe:
        if (ioctl(line.outFd, FIONREAD, &unsent) != 0) return 0;
        return unsent;
    default: return 0;
    }
}

// Waits until the caller's side has taken everything written: the queue
// empty and nothing left in the kernel (on a pseudo-terminal, a short time
// for the host to read), for two seconds at most, so a caller who stopped
// reading cannot hold the door. An end asked for by a signal only hands the
// line what it takes at once.
void lineDrain() {
    if (!line.open || posixLineHungUp) return;
    pushOutput();
    if (posixEndRequested() || !writtenSinceDrain) return;
    int64_t now = clockMicros();
    int64_t giveUp = now + drainMicros;
    int64_t settled = -1;
    for (;;) {
        pushOutput();
        if (posixLineHungUp || posixEndRequested()) return;
        now = clockMicros();
        if (queued() == 0 && kernelUnsent() <= 0) {
            if (line.outputKind != OutputKind::pty) break;
            if (settled < 0) settled = now + ptySettleMicros;
            if (now >= settled) break;
        }
        if (now >= giveUp) return;
        int64_t next = std::min(giveUp, now + 5000);
        if (settled >= 0) next = std::min(next, settled);
        posixWait(next, posixWaitHangUp);
    }
    writtenSinceDrain = false;
}

void posixLineCrash() {
    if (!line.open) return;
    if (line.termiosSaved) tcsetattr(line.inFd, TCSANOW, &line.savedTermios);
    if (line.savedInFlags >= 0) fcntl(line.inFd, F_SETFL, line.savedInFlags);
    if (line.savedOutFlags >= 0) fcntl(line.outFd, F_SETFL, line.savedOutFlags);
}

void lineRelease() {
    if (!line.open) return;
    lineDrain();
    if (line.termiosSaved) tcsetattr(line.inFd, TCSANOW, &line.savedTermios);
    if (line.savedInFlags >= 0) fcntl(line.inFd, F_SETFL, line.savedInFlags);
    if (line.savedOutFlags >= 0) fcntl(line.outFd, F_SETFL, line.savedOutFlags);
    line.savedInFlags = line.savedOutFlags = -1;
    if (line.ownsFd) ::close(line.inFd);
    dropOutput();
    line.open = false;
    posixLineFd = -1;
}

static speed_t speedFor(uint32_t bitsPerSecond) {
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

void lineSetRate(uint32_t bitsPerSecond) {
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
