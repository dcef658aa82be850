#include "platform/exitChain.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

int posixLineFd = -1;
volatile sig_atomic_t posixLineHungUp = 0;
volatile sig_atomic_t posixTerminalResized = 0;

static volatile sig_atomic_t crashing = 0;

// Set by the signal handlers; acted on by posixCheckSignals.
static volatile sig_atomic_t gotInterrupt = 0;
static volatile sig_atomic_t gotTerminate = 0;
static volatile sig_atomic_t gotHangUp = 0;

// The self-pipe: every signal puts a byte in it, so a wait that has the read
// end in its poll set wakes for a signal that came at any moment, even just
// before it went to sleep. Both ends are non-blocking; a full pipe already
// holds a wake-up.
static int signalPipe[2] = {-1, -1};

static std::terminate_handler previousTerminate = nullptr;

static const int watchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
static const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The crash handler runs on a stack of its own, so that a stack overflow can
// still be reported.
static char crashStack[64 * 1024];

// The log line a crash writes, made in advance for each crash signal: the
// handler only fills in the date and time (the first 19 characters) and
// writes it with write(2).
struct CrashLine {
    int signalNumber;
    char text[512];
    size_t length;
};
static CrashLine crashLines[sizeof crashSignals / sizeof crashSignals[0]];
static char crashLogPath[4096];
static long crashUtcOffset = 0;

void exitProgram(int code) {
    // What a batch holds reaches the caller before anything of the end.
    posixLineEndBatches();
    exitChainRun(code);
    posixWatchEnd(code);
    terminalStop();
    std::fflush(nullptr);
    _exit(code);
}

static void onSignal(int number) {
    int savedErrno = errno;
    switch (number) {
    case SIGINT: gotInterrupt = 1; break;
    case SIGTERM: gotTerminate = 1; break;
    case SIGHUP: gotHangUp = 1; break;
    case SIGWINCH: posixTerminalResized = 1; break;
    default: break;
    }
    if (signalPipe[1] >= 0) {
        char wake = static_cast<char>(number);
        ssize_t ignored = ::write(signalPipe[1], &wake, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

static void putDigits(char* out, long value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// "YYYY-MM-DD HH:MM:SS" of the moment, in the local time the door had when
// it prepared the line; only arithmetic, so it is safe in a signal handler.
static void stampNow(char* out) {
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = static_cast<long long>(now.tv_sec) + crashUtcOffset;
    long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    long secondOfDay = static_cast<long>(seconds - days * 86400);
    // Days since 1970-01-01 to the civil date (the proleptic Gregorian calendar).
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long dayOfEra = z - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthIndex = (5 * dayOfYear + 2) / 153;
    long day = static_cast<long>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    long month = static_cast<long>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    long year = static_cast<long>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    putDigits(out, year, 4);
    out[4] = '-';
    putDigits(out + 5, month, 2);
    out[7] = '-';
    putDigits(out + 8, day, 2);
    out[10] = ' ';
    putDigits(out + 11, secondOfDay / 3600, 2);
    out[13] = ':';
    putDigits(out + 14, secondOfDay / 60 % 60, 2);
    out[16] = ':';
    putDigits(out + 17, secondOfDay % 60, 2);
}

static void writeCrashLine(int number) {
    for (CrashLine& line : crashLines) {
        if (line.signalNumber != number || line.length < 19) continue;
        stampNow(line.text);
        if (crashLogPath[0] != '\0') {
            int fd = ::open(crashLogPath, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            if (fd >= 0) {
                ssize_t ignored = ::write(fd, line.text, line.length);
                (void)ignored;
                ::close(fd);
            }
        }
        return;
    }
}

// The last resort, in signal context: only calls that are safe there. The
// log line made in advance, the watch socket's path removed, the
// terminals' modes given back, then the signal's own default action (a core
// dump where enabled). The exit chain does not run: it allocates and takes
// locks, and a crash inside malloc would hold the node for ever.
static void onCrash(int number) {
    if (!crashing) {
        crashing = 1;
        writeCrashLine(number);
        posixWatchCrash();
        posixLineCrash();
        posixTerminalStop(true);
    }
    signal(number, SIG_DFL);
    raise(number);
}

void exitPrepareCrashLog(const std::string& path) {
    size_t length = path.size() < sizeof crashLogPath - 1 ? path.size() : 0;
    std::memcpy(crashLogPath, path.data(), length);
    crashLogPath[length] = '\0';
    time_t now = time(nullptr);
    struct tm local = {};
    if (localtime_r(&now, &local) != nullptr) crashUtcOffset = local.tm_gmtoff;
}

void exitPrepareCrashLine(int signalNumber, const std::string& line) {
    for (size_t i = 0; i < sizeof crashSignals / sizeof crashSignals[0]; ++i) {
        if (crashSignals[i] != signalNumber) continue;
        CrashLine& prepared = crashLines[i];
        prepared.signalNumber = signalNumber;
        size_t length = line.size() < sizeof prepared.text - 1 ? line.size() : sizeof prepared.text - 2;
        std::memcpy(prepared.text, line.data(), length);
        prepared.text[length] = '\n';
        prepared.length = length + 1;
    }
}

// An uncaught C++ error: the chain and the terminal first, outside signal
// context, then the runtime's own report (on a sane terminal) and abort.
static void onTerminate() {
    exitChainRun(128 + SIGABRT);
    posixWatchEnd(128 + SIGABRT);
    terminalStop();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

bool posixEndRequested() { return gotTerminate != 0 || gotInterrupt != 0; }

bool posixSignalEndPending() { return posixEndRequested() || gotHangUp != 0 || posixLineHungUp != 0; }

void posixCheckSignals() {
    if (gotHangUp) {
        if (posixLineFd >= 0 || posixRemoteCaller) {
            // The door notices the lost caller itself and ends in order; a
            // hang-up before the line is open waits for the door to open it.
            gotHangUp = 0;
            posixLineHungUp = 1;
        } else if (!exitChainBegun()) {
            exitProgram(128 + SIGHUP);
        }
    }
    // Once the chain runs it runs to its end.
    if (exitChainBegun()) return;
    if (gotTerminate) exitProgram(128 + SIGTERM);
    if (gotInterrupt) exitProgram(128 + SIGINT);
}

int posixSignalFd() { return signalPipe[0]; }

void posixSignalsTaken() {
    char taken[64];
    if (signalPipe[0] < 0) return;
    while (::read(signalPipe[0], taken, sizeof taken) > 0) {
    }
}

// A descriptor of the door's own kept clear of 0 to 2, which are the host's.
static int aboveStandard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
}

static bool watchedInstalled = false;

static void installWatched(int flags) {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (int number : watchedSignals) sigaction(number, &action, nullptr);
    watchedInstalled = true;
}

void posixSignalsEndWaits(bool end) {
    if (watchedInstalled) installWatched(end ? 0 : SA_RESTART);
}

void exitChainStart() {
    // Pauses end when they are due, not up to 50 microseconds later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    if (signalPipe[0] < 0 && pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
        signalPipe[0] = aboveStandard(signalPipe[0]);
        signalPipe[1] = aboveStandard(signalPipe[1]);
        if (signalPipe[1] >= 0) fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
        if (signalPipe[0] >= 0) fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    }

    // SA_RESTART: a signal never makes a file's read or write fail; every
    // wait that may last has the self-pipe in its poll set instead.
    installWatched(SA_RESTART);

    // A caller who has gone shows up as a failed write, not as a signal.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);

    stack_t altStack = {};
    altStack.ss_sp = crashStack;
    altStack.ss_size = sizeof crashStack;
    sigaltstack(&altStack, nullptr);
    struct sigaction crash = {};
    crash.sa_handler = onCrash;
    // SA_NODEFER: a crash inside the handler comes back here and ends at once.
    crash.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&crash.sa_mask);
    for (int number : crashSignals) sigaction(number, &crash, nullptr);

    std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) previousTerminate = previous;
}
