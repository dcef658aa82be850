#include "platform/keyboard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "codec/keyDecode.h"
#include "platform/clock.h"
#include "platform/posix/posixShared.h"

// How long the start of an escape sequence waits for the rest before it is
// taken as it stands (a lone ESC is the ESC key).
static const int64_t escapeMicros = 25000;

struct Keyboard {
    uint8_t pending[64];    // bytes from the terminal not yet decoded
    size_t pendingCount;
    int64_t pendingSince;   // when the first of them arrived
    uint8_t queue[64];      // decoded keys in the PC's form
    int64_t arrived[64];    // when each of them came in
    size_t queueCount;
    bool hungUp;            // the terminal gave end of file or an error
};

static Keyboard keyboard = {{}, 0, 0, {}, {}, 0, false};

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
        for (int i = 0; i < key.count; ++i) {
            keyboard.arrived[keyboard.queueCount] = keyboard.pendingSince;
            keyboard.queue[keyboard.queueCount++] = key.bytes[i];
        }
        keyboard.pendingCount -= used;
        std::memmove(keyboard.pending, keyboard.pending + used, keyboard.pendingCount);
    }
}

void posixKeyboardQueue(const uint8_t* key, int count, int64_t arrivedMicros) {
    if (count < 1 || keyboard.queueCount + static_cast<size_t>(count) > sizeof keyboard.queue) return;
    for (int i = 0; i < count; ++i) {
        keyboard.arrived[keyboard.queueCount] = arrivedMicros;
        keyboard.queue[keyboard.queueCount++] = key[i];
    }
}

void posixKeyboardTake() {
    readAvailable();
    decode();
}

void posixKeyboardDecode() {
    if (keyboard.pendingCount > 0) decode();
}

bool posixKeyboardHasRoom() { return keyboard.pendingCount < sizeof keyboard.pending; }

bool posixKeyboardQueued() { return keyboard.queueCount > 0; }

int posixKeyboardFd() { return keyboard.hungUp ? -1 : posixTerminalFd(); }

int64_t posixKeyboardEscapeDeadline() {
    return keyboard.pendingCount > 0 ? keyboard.pendingSince + escapeMicros : -1;
}

bool keyboardKeyWaiting() {
    posixKeyboardTake();
    return keyboard.queueCount > 0;
}

int64_t keyboardKeyArrivedMicros() { return keyboardKeyWaiting() ? keyboard.arrived[0] : -1; }

uint8_t keyboardReadKey() {
    // Without a keyboard the wait sleeps until a signal ends the program;
    // the caller's line, the watchers and the signals are served meanwhile.
    while (!keyboardKeyWaiting()) posixWait(-1, posixWaitKey);
    uint8_t key = keyboard.queue[0];
    --keyboard.queueCount;
    std::memmove(keyboard.queue, keyboard.queue + 1, keyboard.queueCount);
    std::memmove(keyboard.arrived, keyboard.arrived + 1, keyboard.queueCount * sizeof keyboard.arrived[0]);
    return key;
}
