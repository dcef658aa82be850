#include "platform/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>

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

// With a caller's line open, a pause also ends when the caller hangs up, so
// the door reaches its next carrier check at once instead of finishing a
// round for nobody. Only the hang-up wakes it: bytes the caller sends wait.
// The sysop's console, when the door has one, is served meanwhile (peers
// attach, keys are queued for the next read) and the pause goes on.
static void sleepWatchingLine(int64_t micros) {
    for (;;) {
        int64_t now = clockMicros();
        if (now >= micros || posixLineHungUp) return;
        struct pollfd watched[1 + posixConsoleMaxFds];
        bool lineWatched = posixLineFd >= 0;
        int count = 0;
        if (lineWatched) watched[count++] = {posixLineFd, POLLRDHUP, 0};
        int consoleSlot = count;
        count += posixConsolePollFds(watched + count, posixConsoleMaxFds);
        int64_t consoleDeadline = posixConsoleDeadline();
        int64_t until = consoleDeadline >= 0 && consoleDeadline < micros ? consoleDeadline : micros;
        posixPoll(watched, count, until > now ? until - now : 0);
        if (lineWatched && (watched[0].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) {
            posixLineHungUp = 1;
            return;
        }
        if (count > consoleSlot) posixConsoleService(watched + consoleSlot, count - consoleSlot);
    }
}

// Sleeping to an absolute moment: an interruption or a late wake-up does not
// push the following pauses later.
void clockSleepUntil(int64_t micros) {
    terminalFlush();
    posixCheckSignals();
    if (posixLineFd >= 0 || posixConsoleActive()) {
        sleepWatchingLine(micros);
        return;
    }
    struct timespec deadline;
    deadline.tv_sec = static_cast<time_t>(micros / 1000000);
    deadline.tv_nsec = static_cast<long>(micros % 1000000 * 1000);
    while (clockMicros() < micros) {
        int result = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        if (result == 0) break;
        if (result != EINTR) return;
        posixCheckSignals();
    }
}

void clockSleepMs(int milliseconds) {
    if (milliseconds <= 0) return;
    clockSleepUntil(clockMicros() + milliseconds * 1000LL);
}
