#include "platform/clock.h"

#include <time.h>

#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

void clockTimeOfDay(TimeOfDay& time) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    // A leap second shows as the last second of its minute.
    time.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    time.hundredths = static_cast<int>(now.tv_nsec / 10000000);
}

int64_t clockMicros() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Sleeping to an absolute moment: an interruption or a late wake-up does not
// push the following pauses later. The pause is the one wait's: the watchers
// are served, keys and the caller's bytes are taken into their buffers for
// the next read and queued output goes out meanwhile; only a hang-up (or a
// caller who stopped reading) ends it early, so the door reaches its next
// carrier check at once instead of finishing a round for nobody.
void clockSleepUntil(int64_t micros) {
    if (micros <= clockMicros()) {
        terminalFlush();
        posixCheckSignals();
        return;
    }
    posixWait(micros, posixWaitHangUp);
}

void clockPauseUntil(int64_t micros) {
    terminalFlush();
    struct timespec until = {static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
    for (;;) {
        posixCheckSignals();
        // Once the caller has gone (or anything else needs the wait) the
        // pause is the wait's, which a hang-up ends at once.
        if (!posixQuietPauseAllowed()) {
            clockSleepUntil(micros);
            return;
        }
        // A signal's handler ends the sleep (it is never restarted): the
        // signal is acted on, a resized terminal drawn again, and it goes on.
        if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == 0) return;
        if (posixTerminalResized) terminalFlush();
    }
}

void clockSleepMs(int milliseconds) {
    if (milliseconds <= 0) return;
    clockSleepUntil(clockMicros() + milliseconds * 1000LL);
}
