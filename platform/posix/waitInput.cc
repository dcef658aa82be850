#include "platform/waitInput.h"

#include <poll.h>
#include <time.h>

#include "platform/clock.h"
#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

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

bool posixWait(int64_t deadlineMicros, unsigned wanted) {
    constexpr int maxFds = 2 + posixLineMaxFds + posixWatchMaxFds;
    // A batch still open leaves at the latest here, before the door sleeps.
    posixLineSendHeld();
    bool flushed = false;
    for (;;) {
        posixCheckSignals();
        int64_t now = clockMicros();
        posixLineCheckStall(now);
        // A key sequence whose escape time is over is taken as it stands.
        posixKeyboardDecode();
        if (wantedHolds(wanted)) return true;
        if (deadlineMicros >= 0 && now >= deadlineMicros) return false;

        int64_t wake = earlier(deadlineMicros, posixKeyboardEscapeDeadline());
        wake = earlier(wake, posixLineDeadline());
        wake = earlier(wake, posixWatchDeadline());
        // A resized terminal is drawn again at once, not at the next wait.
        if (!flushed || posixTerminalResized) {
            // Drawing takes its time: the sleep is measured from after it.
            terminalFlush();
            flushed = true;
            now = clockMicros();
        }

        struct pollfd watched[maxFds];
        int count = 0;
        int signalFd = posixSignalFd();
        int signalSlot = -1;
        if (signalFd >= 0) {
            signalSlot = count;
            watched[count++] = {signalFd, POLLIN, 0};
        }
        int keyboardSlot = -1;
        int keyboardFd = posixKeyboardFd();
        if (keyboardFd >= 0 && posixKeyboardHasRoom()) {
            keyboardSlot = count;
            watched[count++] = {keyboardFd, POLLIN, 0};
        }
        int lineSlot = count;
        int lineCount = posixLinePollFds(watched + count, posixLineMaxFds);
        count += lineCount;
        int consoleSlot = count;
        count += posixWatchPollFds(watched + count, posixWatchMaxFds);

        struct timespec timeout = {};
        if (wake >= 0) {
            int64_t left = wake > now ? wake - now : 0;
            timeout.tv_sec = static_cast<time_t>(left / 1000000);
            timeout.tv_nsec = static_cast<long>(left % 1000000 * 1000);
        }
        int ready = ppoll(watched, static_cast<nfds_t>(count), wake >= 0 ? &timeout : nullptr, nullptr);
        // The line hears of a look that found nothing too.
        if (ready == 0 && lineCount > 0) posixLineService(watched + lineSlot, lineCount);
        if (ready <= 0) continue;
        if (signalSlot >= 0 && watched[signalSlot].revents != 0) posixSignalsTaken();
        if (keyboardSlot >= 0 && watched[keyboardSlot].revents != 0) posixKeyboardTake();
        if (lineCount > 0) posixLineService(watched + lineSlot, lineCount);
        if (count > consoleSlot) posixWatchService(watched + consoleSlot, count - consoleSlot);
    }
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
