#include "door/doorInput.h"

#include "console/comm.h"
#include "door/doorOutput.h"
#include "door/doorState.h"
#include "door/doorSysop.h"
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
    while (commPeekChar(ch)) {
        if (ch != 0) return true;
        commReadChar(ch);
    }
    return false;
}

// What follows a caller's CR as part of the same Enter: the NUL of CR NUL or
// the LF of CR LF, when it has come by now.
static void dropRestOfEnter() {
    uint8_t ch = 0;
    if (callerByteWaiting() && commPeekChar(ch) && ch == 10) commReadChar(ch);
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
    if (!doorState.localMode && commCarrierLost()) doorCarrierLost();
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
        bool callerKey = !doorState.localMode && callerByteWaiting();
        int64_t callerAt = callerKey ? lineByteArrivedMicros() : -1;
        int64_t localAt = keyboardKeyArrivedMicros();
        uint8_t ch = 0;
        if (callerKey && (localAt < 0 || callerAt <= localAt) && commReadChar(ch)) {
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

static uint8_t cursorKey(uint8_t final) {
    switch (final) {
    case 'A': return 5;
    case 'B': return 24;
    case 'C': return 4;
    case 'D': return 19;
    default: return 0;
    }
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
            if (k == 14) k = 1;
            // Gives the rest of an escape sequence (or of a CR LF) time to arrive.
            clockSleepMs(20);
            if (k == 13 && doorState.remoteKeySeen && !doorState.localMode) dropRestOfEnter();
            if (k == 27 && doorKeyPressed()) {
                uint8_t next = doorWaitChar();
                if (next == '[') {
                    next = doorWaitChar();
                    if (next >= '1' && next <= '9' && doorKeyPressed()) next = doorWaitChar();
                    result = cursorKey(next);
                } else {
                    result = 27;
                    doorState.pushedBackKey = next;
                }
            } else {
                result = k;
            }
        }
        if (result != 1) return result;
    }
}

bool doorKeyPressed() {
    if (!doorState.localMode && callerByteWaiting()) return true;
    return keyboardKeyWaiting();
}

uint8_t doorGetEditKey() {
    uint8_t ch = doorGetKey();
    // DEL is the Backspace key of most of today's terminals.
    if (ch == 127) ch = 8;
    bool passes = ch == 8 || ch == 9 || ch == 13 || (ch >= 32 && ch <= 126);
    return passes ? ch : '.';
}

std::string nextStackedCommand() {
    std::string& stacked = doorState.stackedInput;
    if (stacked.empty()) return "";
    size_t semicolon = stacked.find(';');
    std::string command = stacked.substr(0, semicolon);
    stacked = semicolon == std::string::npos ? "" : stacked.substr(semicolon + 1);
    return command;
}

std::string doorReadLine() {
    doorState.linesSinceMore = 1;
    std::string line = nextStackedCommand();
    if (!line.empty()) {
        doorWrite(line);
    } else {
        for (;;) {
            uint8_t ch = doorGetEditKey();
            if (ch == 13) break;
            if (ch == 8) {
                if (!line.empty()) {
                    line.pop_back();
                    doorWrite("\b \b");
                }
                continue;
            }
            if (line.size() < doorTextWidth) line += static_cast<char>(ch);
            doorWrite(std::string(1, static_cast<char>(ch)));
        }
        if (line.find(';') != std::string::npos && doorState.stackingAllowed) {
            doorState.stackedInput = line;
            line = nextStackedCommand();
        }
    }
    doorWriteLine("");
    return line;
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
