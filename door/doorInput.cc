#include "door/doorInput.h"

#include "console/comm.h"
#include "door/doorOutput.h"
#include "door/doorState.h"
#include "door/doorSysop.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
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

uint8_t doorWaitChar() {
    doorState.remoteKeySeen = false;
    int64_t nextStatus = -1;
    for (;;) {
        if (!doorState.localMode && commCarrierLost()) doorCarrierLost();
        uint8_t candidate = 0;
        uint8_t ch = 0;
        if (!doorState.localMode && callerByteWaiting() && commReadChar(ch)) {
            candidate = ch;
            doorState.remoteKeySeen = true;
        }
        if (keyboardKeyWaiting()) {
            // A local key replaces the caller's character of this poll.
            candidate = keyboardReadKey();
            if (candidate == 0) {
                candidate = keyboardKeyWaiting() ? doorSysopKey(keyboardReadKey()) : 0;
            }
        }
        if (doorState.statusLineOn) {
            int64_t now = clockMicros();
            if (nextStatus < 0 || now >= nextStatus) {
                doorUpdateStatus();
                nextStatus = now + statusIntervalMicros;
            }
        }
        if (candidate != 0) return candidate;
        // Nothing yet: sleep until a key or a byte arrives, the line hangs
        // up, or the status line falls due.
        waitForInput(doorState.statusLineOn ? nextStatus : -1);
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

DoorLineEdit doorLineEditStart() {
    doorState.linesSinceMore = 1;
    DoorLineEdit edit = {nextStackedCommand(), false, false};
    if (!edit.line.empty()) {
        doorWrite(edit.line);
        edit.done = true;
        edit.fromStack = true;
    }
    return edit;
}

// Typing goes on past the line's 255 characters, but what is not kept is not
// echoed either, so the caller sees exactly the line the door reads.
void doorLineEditKey(DoorLineEdit& edit) {
    uint8_t ch = doorGetEditKey();
    if (ch == 13) {
        edit.done = true;
    } else if (ch == 8) {
        if (!edit.line.empty()) {
            edit.line.pop_back();
            doorWrite("\b \b");
        }
    } else if (edit.line.size() < doorTextWidth) {
        edit.line += static_cast<char>(ch);
        doorWrite(std::string(1, static_cast<char>(ch)));
    }
}

std::string doorLineEditFinish(DoorLineEdit& edit) {
    std::string line = edit.line;
    // A typed line of several commands: the first is the answer, the rest
    // answer the prompts that follow.
    if (!edit.fromStack && line.find(';') != std::string::npos && doorState.stackingAllowed) {
        doorState.stackedInput = line;
        line = nextStackedCommand();
    }
    doorWriteLine("");
    return line;
}

std::string doorReadLine() {
    DoorLineEdit edit = doorLineEditStart();
    while (!edit.done) doorLineEditKey(edit);
    return doorLineEditFinish(edit);
}

void doorSleepUntilInput(int64_t deadlineMicros) {
    if (!doorState.localMode && commCarrierLost()) doorCarrierLost();
    waitForInput(deadlineMicros);
    if (!doorState.localMode && commCarrierLost()) doorCarrierLost();
}
