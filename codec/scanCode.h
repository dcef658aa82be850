// The PC keyboard's scan codes of the extended keys the door knows: the byte
// that follows 0 in a key's PC form. The decoder gives them, the sysop's
// keys and the watchers' filter take them.
#pragma once

#include <cstdint>

enum PcScanCode : uint8_t {
    scanCtrlAt = 3,
    scanAltI = 23,
    scanAltD = 32,
    scanAltF = 33,
    scanAltH = 35,
    scanAltC = 46,
    scanF1 = 59,
    scanHome = 71,
    scanUp = 72,
    scanPageUp = 73,
    scanLeft = 75,
    scanRight = 77,
    scanEnd = 79,
    scanDown = 80,
    scanPageDown = 81,
    scanInsert = 82,
    scanDelete = 83,
    scanAlt1 = 120,
    scanF11 = 133,
    scanF12 = 134,
};
