#include "console/comm.h"

#include "platform/callerLine.h"

uint16_t commPortIndex = 0xFFFF;

void commSendChar(uint8_t ch) { lineWriteByte(ch); }

void commSendString(const std::string& text) {
    if (text.empty()) return;
    lineWrite(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

bool commReadChar(uint8_t& ch) {
    if (!lineByteReady()) {
        ch = 0;
        return false;
    }
    return lineReadByte(ch);
}

bool commCharReady() { return lineByteReady(); }

bool commPeekChar(uint8_t& ch) { return linePeekByte(ch); }

bool commCarrierLost() { return lineCarrierLost(); }

bool commFossilInit() { return lineIsOpen() || lineOpen(); }

void commFossilDeinit() { lineRelease(); }

void commFlushOutput() { lineDrain(); }

void commSetBaud(int16_t rate) {
    // The line service takes the rate in bits per second (8N1 always); rates
    // that do not fit in 16 signed bits (38400 and up) arrive negative.
    lineSetRate(static_cast<uint16_t>(rate));
}
