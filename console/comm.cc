/*
 * Passes the door's port calls on to the line service and keeps no state, adding only small guards
 * around sending, reading, opening and the rate.
 */
#include "console/comm.h"

#include "platform/callerLine.h"

void commSendChar(uint8_t ch) { lineWriteByte(ch); }

void commSendString(const std::string& text) {
    if (text.empty()) return;
    lineWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

bool commReadChar(uint8_t& ch) {
    // Asking first means lineReadByte is not called when nothing is waiting.
    if (!lineByteReady()) {
        ch = 0;
        return false;
    }
    return lineReadByte(ch);
}

bool commPeekChar(uint8_t& ch) { return linePeekByte(ch); }

bool commCarrierLost() { return lineCarrierLost(); }

// A line already open counts as success and is not opened again.
bool commFossilInit() { return lineIsOpen() || lineOpen(); }

void commFossilDeinit() { lineRelease(); }

void commFlushOutput() { lineDrain(); }

void commSetBaud(uint32_t rate) {
    // A rate no line can run at is no rate at all.
    lineSetRate(rate > 0x7FFFFFFFu ? 0 : static_cast<int>(rate));
}
