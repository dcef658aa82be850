#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyDecode.h"
#include "platform/posix/posixShared.h"
#include "platform/terminal.h"

// How long the start of an escape sequence waits for the rest before it is
// taken as it stands (a lone ESC is the ESC key).
static const int64_t escapeMicros = 25000;

struct Keyboard {
    uint8_t pending[64];    // bytes from the terminal not yet decoded
    size_t pendingCount;
    int64_t pendingSince;   // when the first of them arrived
    uint8_t queue[64];      // decoded keys in the PC's form
    size_t queueCount;
    bool hungUp;            // the terminal gave end of file or an error
};

static Keyboard keyboard = {{}, 0, 0, {}, 0, false};

static void readAvailable() {
    int fd = posixTerminalFd();
    if (fd < 0 || keyboard.hungUp) return;
    size_t room = sizeof keyboard.pending - keyboard.pendingCount;
    if (room == 0) return;
    ssize_t n = ::read(fd, keyboard.pending + keyboard.pendingCount, room);
    if (n > 0) {
        if (keyboard.pendingCount == 0) keyboard.pendingSince = clockMicros();
        keyboard.pendingCount += static_cast<size_t>(n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        keyboard.hungUp = true;
    }
}

static void decode() {
    int64_t now = clockMicros();
    while (keyboard.pendingCount > 0 && keyboard.queueCount + 2 <= sizeof keyboard.queue) {
        bool final = now - keyboard.pendingSince >= escapeMicros ||
                     keyboard.pendingCount == sizeof keyboard.pending;
        DecodedKey key = {};
        size_t used = 0;
        if (keyDecode(keyboard.pending, keyboard.pendingCount, final, key, used) ==
            KeyDecodeResult::partial) {
            return;
        }
        used = std::clamp<size_t>(used, 1, keyboard.pendingCount);
        for (int i = 0; i < key.count; ++i) keyboard.queue[keyboard.queueCount++] = key.bytes[i];
        keyboard.pendingCount -= used;
        std::memmove(keyboard.pending, keyboard.pending + used, keyboard.pendingCount);
    }
}

void posixKeyboardQueue(const uint8_t* key, int count) {
    if (count < 1 || keyboard.queueCount + static_cast<size_t>(count) > sizeof keyboard.queue) return;
    for (int i = 0; i < count; ++i) keyboard.queue[keyboard.queueCount++] = key[i];
}

bool posixKeyboardQueued() { return keyboard.queueCount > 0; }

int posixKeyboardFd() { return keyboard.hungUp ? -1 : posixTerminalFd(); }

int64_t posixKeyboardEscapeDeadline() {
    return keyboard.pendingCount > 0 ? keyboard.pendingSince + escapeMicros : -1;
}

bool keyboardKeyWaiting() {
    readAvailable();
    decode();
    return keyboard.queueCount > 0;
}

uint8_t keyboardReadKey() {
    while (!keyboardKeyWaiting()) {
        terminalFlush();
        int fd = posixKeyboardFd();
        int64_t escapeDeadline = posixKeyboardEscapeDeadline();
        int64_t timeout = escapeDeadline < 0 ? -1 : std::max<int64_t>(0, escapeDeadline - clockMicros());
        // Without a keyboard this sleeps until a signal ends the program.
        struct pollfd input = {fd, POLLIN, 0};
        posixPoll(&input, fd >= 0 ? 1 : 0, timeout);
    }
    uint8_t key = keyboard.queue[0];
    --keyboard.queueCount;
    std::memmove(keyboard.queue, keyboard.queue + 1, keyboard.queueCount);
    return key;
}
