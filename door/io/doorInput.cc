#include "door/io/doorInput.h"

#include "codec/keyDecode.h"
#include "door/io/doorSysop.h"
#include "door/io/doorTelnet.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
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
// earlier goes first; the other stays waiting for the next call.
uint8_t doorWaitChar() {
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
            continue;
        }
        // Nothing yet: sleep until a key or a byte arrives, the line hangs
        // up, or the status line or the time limit falls due.
        waitForInput(wake);
    }
}

// The control characters the game takes for the caller's cursor keys.
static uint8_t callerCursorKey(uint8_t scan) {
    switch (scan) {
    case 72: return 5;    // up: Ctrl-E
    case 80: return 24;   // down: Ctrl-X
    case 77: return 4;    // right: Ctrl-D
    case 75: return 19;   // left: Ctrl-S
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

uint8_t doorGetKey() {
    for (;;) {
        uint8_t result = 0;
        while (result == 0) {
            if (doorState.pushedBackKey != 0) {
                result = doorState.pushedBackKey == 14 ? 1 : doorState.pushedBackKey;
                doorState.pushedBackKey = 0;
                continue;
            }
            uint8_t k = doorWaitChar();
            doorTelnetNoteDropped();
            if (k == 14) k = 1;
            // Gives the rest of an escape sequence (or of a CR LF) time to arrive.
            clockSleepMs(20);
            bool fromCaller = doorState.remoteKeySeen && !doorState.localMode;
            if (k == 13 && fromCaller) dropRestOfEnter();
            result = k == 27 && fromCaller ? callerEscapeKey() : k;
        }
        if (result != 1) return result;
    }
}

bool doorKeyPressed() {
    if (!doorState.localMode && callerByteWaiting()) return true;
    doorWatchTakeInput();
    return keyboardKeyWaiting();
}

void doorSleepUntilInput(int64_t deadlineMicros) {
    int64_t nextStatus = -1;
    for (;;) {
        // The status line moves here only where someone sees the local screen.
        int64_t wake = doorWaitTick(nextStatus, terminalPresent());
        if (doorKeyPressed()) return;
        if (deadlineMicros >= 0 && clockMicros() >= deadlineMicros) return;
        waitForInput(earlier(deadlineMicros, wake));
    }
}
