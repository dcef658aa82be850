#include "platform/waitInput.h"

#include <poll.h>

#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

void waitForInput(int64_t deadlineMicros) {
    for (;;) {
        if (posixLineHungUp) return;
        if (keyboardKeyWaiting()) return;
        if (lineIsOpen() && lineByteReady()) return;
        terminalFlush();
        int64_t now = clockMicros();
        if (deadlineMicros >= 0 && now >= deadlineMicros) return;
        int64_t timeout = deadlineMicros < 0 ? -1 : deadlineMicros - now;
        // The start of a key sequence is taken as it stands once the escape
        // time is over, so the sleep ends then at the latest.
        int64_t escapeDeadline = posixKeyboardEscapeDeadline();
        if (escapeDeadline >= 0) {
            int64_t left = escapeDeadline > now ? escapeDeadline - now : 0;
            if (timeout < 0 || left < timeout) timeout = left;
        }
        int64_t consoleDeadline = posixConsoleDeadline();
        if (consoleDeadline >= 0 && (timeout < 0 || consoleDeadline - now < timeout)) {
            timeout = consoleDeadline > now ? consoleDeadline - now : 0;
        }

        struct pollfd watched[2 + posixConsoleMaxFds];
        int count = 0;
        int keyboardFd = posixKeyboardFd();
        if (keyboardFd >= 0) watched[count++] = {keyboardFd, POLLIN, 0};
        int lineSlot = -1;
        if (posixLineFd >= 0) {
            lineSlot = count;
            watched[count++] = {posixLineFd, POLLIN, 0};
        }
        // The sysop's console, when the door has one: peers coming and
        // going and their frames are taken here, and the wait goes on
        // unless they gave a key.
        int consoleSlot = count;
        count += posixConsolePollFds(watched + count, posixConsoleMaxFds);
        posixPoll(watched, count, timeout);
        if (posixLineHungUp) return;
        if (lineSlot >= 0 && (watched[lineSlot].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            posixLineHungUp = 1;
            return;
        }
        bool ownReady = false;
        for (int i = 0; i < consoleSlot; ++i) ownReady = ownReady || watched[i].revents != 0;
        if (count > consoleSlot) posixConsoleService(watched + consoleSlot, count - consoleSlot);
        if (ownReady) return;
    }
}
