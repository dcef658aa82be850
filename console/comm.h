// The serial port driver: the door's only path to the caller's line. It
// keeps no buffers of its own and never waits by itself; the line service
// underneath buffers, drains and watches the carrier.
#pragma once

#include <cstdint>
#include <string>

void commSendChar(uint8_t ch);
void commSendString(const std::string& text);
bool commReadChar(uint8_t& ch);
// The waiting character, left waiting (the driver's read-ahead); false and
// ch = 0 when none is waiting.
bool commPeekChar(uint8_t& ch);
bool commCarrierLost();
// True when the buffered, drainable line service is in place.
bool commFossilInit();
void commFossilDeinit();
void commFlushOutput();
// The caller's rate in bits per second, whole (115200 too); a serial line is
// set to it (8N1), other lines ignore it.
void commSetBaud(uint32_t rate);
