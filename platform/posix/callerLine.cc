#include "platform/callerLine.h"

#include <fcntl.h>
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
#include <cstring>
#include <algorithm>
#include <string>

#include "codec/telnet.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "platform/posix/callerLineChoice.h"
#include "platform/posix/posixShared.h"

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
    // Released (for the sysop's shell) with its buffer kept, and the file
    // the line was, so that only the same line opened again takes it.
    bool released;
    dev_t releasedDevice;
    ino_t releasedInode;
};

static CallerLine line = {false, LineKind::stdio, -1, -1, false, false, {}, -1, -1, OutputKind::other,
                          false, {}, -1, {}, 0, 0, 0, false, 0, 0};

// The output queue: the door's writes land here and go out as the line
// takes them, so no write ever blocks the door. 64 KiB hold the largest
// screen many times over; a writer that finds it full waits in the one wait
// (signals, the watchers and the stall limit heard meanwhile).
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
// When the one wait, or a read, last found nothing to read on the line (-1:
// not since the last byte); a look for a byte within freshLookMicros of it
// believes it.
static int64_t lookedEmptyAt = -1;
static const int64_t freshLookMicros = 1000;

// Batches: how many lineBatchBegin calls wait for their end, and whether
// bytes written in one wait in the queue unsent.
static int batchDepth = 0;
static bool batchHeld = false;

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
    LineChoice choice = posixLineChoice();
    line.kind = choice.kind;
    line.telnet = choice.telnet;
    line.ownsFd = false;
    line.termiosSaved = false;
    // A hang-up that came before (during start-up, or while the line was
    // released for the sysop's shell) stays in force.
    if (choice.kind == LineKind::stdio) {
        line.inFd = 0;
        line.outFd = 1;
    } else if (!choice.host.empty()) {
        if (connectedFd < 0) connectedFd = posixConnectToHost(choice.host, choice.port);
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
    if (fstat(line.inFd, &info) != 0) {
        if (line.ownsFd) ::close(line.inFd);
        return false;
    }
    // The caller's keys read before a release (the drain before the sysop's
    // shell reads what comes) wait for the door when the same line opens
    // again, as any key typed meanwhile does; another line starts empty.
    bool sameLine = line.released && info.st_dev == line.releasedDevice && info.st_ino == line.releasedInode;
    if (!sameLine) line.bufferStart = line.bufferEnd = 0;
    line.released = false;
    if (fstat(line.outFd, &info) != 0) {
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
    batchHeld = false;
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
    // A batch's bytes wait for its end; once the program ends nothing waits.
    if (batchDepth > 0 && !exitChainBegun()) {
        batchHeld = true;
        return;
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

static void sendHeld() {
    if (!batchHeld) return;
    batchHeld = false;
    pushOutput();
}

void lineBatchBegin() { ++batchDepth; }

void lineBatchEnd() {
    if (batchDepth > 0 && --batchDepth == 0) sendHeld();
}

void posixLineSendHeld() { sendHeld(); }

bool posixLineIdle() { return queued() == 0 && !batchHeld; }

void posixLineEndBatches() {
    batchDepth = 0;
    sendHeld();
}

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
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Nothing there, as a wait's look would have found: the looks that
        // follow at once believe it as they believe the wait's.
        lookedEmptyAt = clockMicros();
    } else if (n == 0 || errno != EINTR) {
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
    // A batch's bytes are the caller's screen: handed to the line as it
    // stands, once, without waiting (write is safe in a signal handler).
    if (batchHeld && !posixLineHungUp && queued() > 0) {
        ssize_t sent = ::write(line.outFd, outputQueue + outputStart, queued());
        (void)sent;
    }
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
    struct stat info;
    line.released = fstat(line.inFd, &info) == 0;
    line.releasedDevice = line.released ? info.st_dev : 0;
    line.releasedInode = line.released ? info.st_ino : 0;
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



bool lineTelnetDropped() {
    static bool told = false;
    if (told || !line.telnet || !line.telnetState.noTelnet) return false;
    told = true;
    return true;
}
