#include "door/io/doorInput.h"

#include "codec/keyDecode.h"
#include "codec/scanCode.h"
#include "door/io/doorSysop.h"
#include "door/io/doorTelnet.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/nodeWatch.h"
#include "platform/terminal.h"
#include "platform/waitInput.h"

// The status line is drawn on the first poll of every wait and then once a
// second while the wait goes on.
static const int64_t statusIntervalMicros = 1000000;

// A NUL from the caller is no key: telnet sends Enter as CR NUL, and some
// terminals pad with NULs. It is taken out before the door says a key is
// waiting or reads one, so it can neither answer a prompt nor hold back the
// key after it. True when a byte other than NUL is waiting; the one look at
// the line also tells the key wait whether there is anything to read.
static bool callerByteWaiting() {
    uint8_t ch = 0;
    while (linePeekByte(ch)) {
        if (ch != 0) return true;
        lineReadByte(ch);
    }
    return false;
}

// What follows a caller's CR as part of the same Enter: the NUL of CR NUL or
// the LF of CR LF, when it has come by now.
static void dropRestOfEnter() {
    uint8_t ch = 0;
    if (callerByteWaiting() && linePeekByte(ch) && ch == 10) lineReadByte(ch);
    callerByteWaiting();
}

// The earlier of two moments, -1 standing for never.
static int64_t earlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

// The door's part of every wait, at each wake-up: a caller who has gone ends
// the door, the status line is drawn when due (from the first look of a wait
// on, once a second) and the time limit is checked. Returns the next moment
// it must look again.
static int64_t doorWaitTick(int64_t& nextStatus, bool statusShown) {
    if (!doorState.localMode && lineCarrierLost()) doorCarrierLost();
    if (doorState.statusLineOn && statusShown) {
        int64_t now = clockMicros();
        if (nextStatus < 0 || now >= nextStatus) {
            doorUpdateStatus();
            nextStatus = now + statusIntervalMicros;
        }
    }
    doorCheckTimeLimit();
    return earlier(doorState.statusLineOn && statusShown ? nextStatus : -1, doorTimeLimitMoment());
}

// A key from either side, in the order they came: the caller's byte and the
// local (or watcher's) key each carry the moment they were read, and the
// earlier goes first; the other stays waiting for the next call. After a
// sysop's key it goes on waiting, unless untilKey is false: then it returns
// 0 with the status line drawn, for a wait that keeps its own limits.
static uint8_t waitChar(bool untilKey) {
    doorState.remoteKeySeen = false;
    int64_t nextStatus = -1;
    for (;;) {
        int64_t wake = doorWaitTick(nextStatus, true);
        doorWatchTakeInput();
        bool callerKey = !doorState.localMode && callerByteWaiting();
        int64_t callerAt = callerKey ? lineByteArrivedMicros() : -1;
        int64_t localAt = keyboardKeyArrivedMicros();
        uint8_t ch = 0;
        if (callerKey && (localAt < 0 || callerAt <= localAt) && lineReadByte(ch)) {
            doorState.remoteKeySeen = true;
            return ch;
        }
        if (localAt >= 0) {
            uint8_t key = keyboardReadKey();
            // An extended key: a sysop's key is carried out (0), any other
            // gives its scan code.
            if (key == 0) key = keyboardKeyWaiting() ? doorSysopKey(keyboardReadKey()) : 0;
            if (key != 0) return key;
            if (untilKey) continue;
            // The time the key gave or took shows at once.
            if (doorState.statusLineOn) doorUpdateStatus();
            return 0;
        }
        // Nothing yet: sleep until a key or a byte arrives, the line hangs
        // up, or the status line or the time limit falls due.
        waitForInput(wake);
    }
}

uint8_t doorWaitChar() { return waitChar(true); }

// The control characters the game takes for the caller's cursor keys.
static uint8_t callerCursorKey(uint8_t scan) {
    switch (scan) {
    case scanUp: return 5;     // Ctrl-E
    case scanDown: return 24;  // Ctrl-X
    case scanRight: return 4;  // Ctrl-D
    case scanLeft: return 19;  // Ctrl-S
    default: return 0;
    }
}

// The key a decoded sequence gives the game; sequence[0, count) was taken
// from the line and the key used the first used bytes of it.
static uint8_t callerSequenceKey(const uint8_t* sequence, size_t count, const DecodedKey& key, size_t used) {
    // A byte taken that the key does not use (the "[" of an ESC "[" that
    // went no further) is the next key.
    if (used < count) doorState.pushedBackKey = sequence[used];
    if (key.count == 1) return key.bytes[0];
    if (key.count == 0) return 0;
    // ESC and one byte is Alt with that key to a terminal; the game has no
    // Alt keys for the caller, so it is ESC, and the byte a key of its own.
    if (used == 2) {
        doorState.pushedBackKey = sequence[1];
        return 27;
    }
    return callerCursorKey(key.bytes[1]);
}

// The rest of the caller's key that began with ESC, through the decoder the
// local keyboard uses. The bytes that have come are taken while they may
// still make a longer sequence; whenever the sequence grew, one more pause
// lets its rest arrive, and when nothing came in a pause it is decoded as
// it stands (a lone ESC is ESC). A byte that ends a sequence without being
// part of it stays on the line. The result is the key, or 0 for a sequence
// that gives the game no key (F5, Home, an unknown one), dropped whole.
static uint8_t callerEscapeKey() {
    uint8_t sequence[keyDecodeLongest + 1] = {27};
    size_t count = 1;
    DecodedKey key = {};
    size_t used = 0;
    for (;;) {
        bool grew = false;
        uint8_t next = 0;
        while (count < sizeof sequence && callerByteWaiting() && linePeekByte(next)) {
            sequence[count] = next;
            if (keyDecode(sequence, count + 1, false, key, used) == KeyDecodeResult::complete) {
                if (used > count) {
                    lineReadByte(next);
                    ++count;
                }
                return callerSequenceKey(sequence, count, key, used);
            }
            lineReadByte(next);
            ++count;
            grew = true;
        }
        if (!grew || count == sizeof sequence) break;
        clockSleepMs(20);
    }
    keyDecode(sequence, count, true, key, used);
    return callerSequenceKey(sequence, count, key, used);
}

// One character from doorWaitChar made the game's key: 0 for none (a
// sequence the game takes no key from, a sysop's key carried out) and 1 for
// a key that is dropped.
static uint8_t nextKey(bool untilKey) {
    if (doorState.pushedBackKey != 0) {
        uint8_t pushed = doorState.pushedBackKey == 14 ? 1 : doorState.pushedBackKey;
        doorState.pushedBackKey = 0;
        return pushed;
    }
    uint8_t k = waitChar(untilKey);
    doorTelnetNoteDropped();
    if (k == 14) k = 1;
    // Gives the rest of an escape sequence (or of a CR LF) time to arrive.
    clockSleepMs(20);
    bool fromCaller = doorState.remoteKeySeen && !doorState.localMode;
    if (k == 13 && fromCaller) dropRestOfEnter();
    return k == 27 && fromCaller ? callerEscapeKey() : k;
}

uint8_t doorGetKey() {
    for (;;) {
        uint8_t key = nextKey(true);
        if (key != 0 && key != 1) return key;
    }
}

uint8_t doorTakeKey() {
    if (doorState.pushedBackKey == 0 && !doorKeyPressed()) return 0;
    uint8_t key = nextKey(false);
    return key == 1 ? 0 : key;
}

void doorDropTypedAhead() {
    while (doorState.pushedBackKey != 0 || doorKeyPressed()) doorTakeKey();
}

bool doorKeyPressed() {
    if (!doorState.localMode && callerByteWaiting()) return true;
    doorWatchTakeInput();
    return keyboardKeyWaiting();
}

void doorSleepUntilInput(int64_t deadlineMicros) {
    int64_t nextStatus = -1;
    for (;;) {
        // The status line moves here only where someone sees the local
        // screen: the sysop's terminal, or a watcher of the node.
        int64_t wake = doorWaitTick(nextStatus, terminalPresent() || nodeWatchWatched());
        if (doorKeyPressed()) return;
        if (deadlineMicros >= 0 && clockMicros() >= deadlineMicros) return;
        waitForInput(earlier(deadlineMicros, wake));
    }
}
