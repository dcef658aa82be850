#include "platform/waitInput.h"

#include <poll.h>
#include <time.h>

#include "platform/clock.h"
#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

// The most descriptors of its own a caller of the wait names.
static const int ownMaxFds = 4;

// A pause on the clock alone is allowed for this long after the watchers
// were last served, so that a watcher who connects meanwhile is greeted
// within its one second however long a number line lasts.
static const int64_t quietPauseMicros = 500000;
static int64_t watchersServedMicros = -1;

// The earlier of two moments, -1 standing for never.
static int64_t earlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

static bool wantedHolds(unsigned wanted) {
    if ((wanted & posixWaitHangUp) && posixLineHungUp) return true;
    if ((wanted & posixWaitKey) && posixKeyboardQueued()) return true;
    if ((wanted & posixWaitCallerByte) && posixLineBuffered()) return true;
    if ((wanted & posixWaitRoom) && posixLineHasRoom()) return true;
    if ((wanted & posixWaitWatchInput) && posixWatchInputWaiting()) return true;
    return false;
}

// The wait itself, in both its forms: until a wanted event holds (true), or,
// on descriptors of the caller's own (onOwn, none at all allowed), until one
// of them has events or a signal comes (their count); 0 at the deadline. Only the served sources
// are looked at, read and written.
static int waitFor(int64_t deadlineMicros, unsigned wanted, unsigned served, struct pollfd* own, int ownCount,
                   bool onOwn) {
    constexpr int maxFds = ownMaxFds + 2 + posixLineMaxFds + posixWatchMaxFds;
    if (ownCount > ownMaxFds) ownCount = ownMaxFds;
    // A batch still open leaves at the latest here, before the door sleeps.
    if (served & posixServeLine) posixLineSendHeld();
    bool flushed = false;
    bool looked = false;
    for (;;) {
        if (served & posixServeSignals) posixCheckSignals();
        int64_t now = clockMicros();
        if (served & posixServeLine) posixLineCheckStall(now);
        // A key sequence whose escape time is over is taken as it stands.
        if (served & posixServeKeyboard) posixKeyboardDecode();
        if (wanted != 0 && wantedHolds(wanted)) return 1;
        // Descriptors of the caller's own are looked at once even when the
        // deadline has passed (a look for room to write, without a sleep).
        if (deadlineMicros >= 0 && now >= deadlineMicros && (!onOwn || looked)) return 0;

        int64_t wake = deadlineMicros;
        if (served & posixServeKeyboard) wake = earlier(wake, posixKeyboardEscapeDeadline());
        if (served & posixServeLine) wake = earlier(wake, posixLineDeadline());
        if (served & posixServeWatchers) wake = earlier(wake, posixWatchDeadline());
        // A resized terminal is drawn again at once, not at the next wait.
        if ((served & posixServeScreen) && (!flushed || posixTerminalResized)) {
            // Drawing takes its time: the sleep is measured from after it.
            terminalFlush();
            flushed = true;
            now = clockMicros();
        }

        struct pollfd watched[maxFds];
        int count = 0;
        for (int i = 0; i < ownCount; ++i) watched[count++] = {own[i].fd, own[i].events, 0};
        int signalFd = posixSignalFd();
        int signalSlot = -1;
        if (signalFd >= 0) {
            signalSlot = count;
            watched[count++] = {signalFd, POLLIN, 0};
        }
        int keyboardSlot = -1;
        int keyboardFd = (served & posixServeKeyboard) ? posixKeyboardFd() : -1;
        if (keyboardFd >= 0 && posixKeyboardHasRoom()) {
            keyboardSlot = count;
            watched[count++] = {keyboardFd, POLLIN, 0};
        }
        int lineSlot = count;
        int lineCount = (served & posixServeLine) ? posixLinePollFds(watched + count, posixLineMaxFds) : 0;
        count += lineCount;
        int watchSlot = count;
        if (served & posixServeWatchers) count += posixWatchPollFds(watched + count, posixWatchMaxFds);

        struct timespec timeout = {};
        if (wake >= 0) {
            int64_t left = wake > now ? wake - now : 0;
            timeout.tv_sec = static_cast<time_t>(left / 1000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000 * 1000);
        }
        int ready = ppoll(watched, static_cast<nfds_t>(count), wake >= 0 ? &timeout : nullptr, nullptr);
        looked = true;
        if (served & posixServeWatchers) watchersServedMicros = clockMicros();
        // The line hears of a look that found nothing too.
        if (ready == 0 && lineCount > 0) posixLineService(watched + lineSlot, lineCount);
        bool signalled = ready < 0 || (ready > 0 && signalSlot >= 0 && watched[signalSlot].revents != 0);
        if (ready > 0) {
            if (signalSlot >= 0 && watched[signalSlot].revents != 0) posixSignalsTaken();
            if (keyboardSlot >= 0 && watched[keyboardSlot].revents != 0) posixKeyboardTake();
            if (lineCount > 0) posixLineService(watched + lineSlot, lineCount);
            if (count > watchSlot) posixWatchService(watched + watchSlot, count - watchSlot);
        }
        if (!onOwn) continue;
        int ownReady = 0;
        for (int i = 0; i < ownCount; ++i) {
            own[i].revents = ready > 0 ? watched[i].revents : 0;
            if (own[i].revents != 0) ++ownReady;
        }
        if (ownReady > 0 || signalled) {
            if (served & posixServeSignals) posixCheckSignals();
            return ownReady;
        }
    }
}

bool posixQuietPauseAllowed() {
    if (posixLineHungUp || !posixLineIdle() || posixKeyboardEscapeDeadline() >= 0 || posixWatchPeered()) return false;
    return !posixWatchActive() || (watchersServedMicros >= 0 && clockMicros() - watchersServedMicros < quietPauseMicros);
}

bool posixWait(int64_t deadlineMicros, unsigned wanted) {
    return waitFor(deadlineMicros, wanted, posixServeAll, nullptr, 0, false) != 0;
}

int posixWaitOn(int64_t deadlineMicros, unsigned served, struct pollfd* fds, int count) {
    return waitFor(deadlineMicros, 0, served, fds, count, true);
}

// The door looks for keys after these waits, and takes the watchers' input
// first; the keyboard's own wait (keyboardReadKey) does not, so it leaves
// that input kept.
void waitForInput(int64_t deadlineMicros) {
    posixWait(deadlineMicros, posixWaitKey | posixWaitCallerByte | posixWaitHangUp | posixWaitWatchInput);
}

void waitForLocalInput(int64_t deadlineMicros) {
    posixWait(deadlineMicros, posixWaitKey | posixWaitHangUp | posixWaitWatchInput);
}
