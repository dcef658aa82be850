#include "platform/exitChain.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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
// Any signal since the last sleep began: posixPoll then does not sleep.
static volatile sig_atomic_t wakeUp = 0;

static std::terminate_handler previousTerminate = nullptr;

static const int watchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
static const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The crash handler runs on a stack of its own, so that a stack overflow can
// still be reported through the chain.
static char crashStack[256 * 1024];

void exitProgram(int code) {
    exitChainRun(code);
    posixConsoleEnd(code);
    terminalStop();
    std::fflush(nullptr);
    _exit(code);
}

static void onSignal(int number) {
    switch (number) {
    case SIGINT: gotInterrupt = 1; break;
    case SIGTERM: gotTerminate = 1; break;
    case SIGHUP: gotHangUp = 1; break;
    case SIGWINCH: posixTerminalResized = 1; break;
    default: break;
    }
    wakeUp = 1;
}

// The last resort: the chain once, the terminal given back, then the signal's
// own default action (a core dump where enabled).
static void onCrash(int number) {
    if (!crashing) {
        crashing = 1;
        exitChainRun(128 + number);
    }
    posixConsoleCrash();
    posixTerminalStop(true);
    signal(number, SIG_DFL);
    raise(number);
}

// An uncaught C++ error: the chain and the terminal first, outside signal
// context, then the runtime's own report (on a sane terminal) and abort.
static void onTerminate() {
    exitChainRun(128 + SIGABRT);
    posixConsoleEnd(128 + SIGABRT);
    terminalStop();
    if (previousTerminate != nullptr) previousTerminate();
    std::abort();
}

void posixCheckSignals() {
    if (gotHangUp) {
        if (posixLineFd >= 0 || posixLineExpected) {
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

int posixPoll(struct pollfd* fds, int count, int64_t timeoutMicros) {
    sigset_t watched, previous;
    sigemptyset(&watched);
    for (int number : watchedSignals) sigaddset(&watched, number);
    sigprocmask(SIG_BLOCK, &watched, &previous);
    int result = 0;
    // A signal that came after the caller's last look but before the sleep
    // would otherwise not wake it: the flag is tested with the signals held
    // back, and ppoll lets them in only while it sleeps.
    if (!wakeUp) {
        struct timespec timeout;
        if (timeoutMicros >= 0) {
            timeout.tv_sec = static_cast<time_t>(timeoutMicros / 1000000);
            timeout.tv_nsec = static_cast<long>(timeoutMicros % 1000000 * 1000);
        }
        result = ppoll(fds, static_cast<nfds_t>(count), timeoutMicros >= 0 ? &timeout : nullptr,
                       &previous);
        if (result < 0) result = 0;
    }
    wakeUp = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    posixCheckSignals();
    return result;
}

void exitChainStart() {
    // Pauses end when they are due, not up to 50 microseconds later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : watchedSignals) sigaction(number, &action, nullptr);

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
    // SA_NODEFER: a crash inside the chain comes back here and ends at once.
    crash.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&crash.sa_mask);
    for (int number : crashSignals) sigaction(number, &crash, nullptr);

    std::terminate_handler previous = std::set_terminate(onTerminate);
    if (previous != onTerminate) previousTerminate = previous;
}
