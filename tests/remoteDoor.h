// The door's state as a remote start leaves it, on the platform test double;
// shared by the unit tests and the fuzz targets.
#pragma once

#include <cstdint>

#include "codec/screen.h"
#include "door/state/doorState.h"
#include "platform/fake/fakePlatform.h"

// A fresh fake platform and a door state with a caller on the line, colours
// on, no status line.
inline void resetRemoteDoor() {
    fakeReset();
    doorState = DoorState{};
    doorState.screenRows = 25;
    doorState.colorMonitor = true;
    doorState.ansiColors = true;
    doorState.linesSinceMore = 1;
    doorState.stackingAllowed = true;
    for (int i = 0; i < 16; ++i) doorState.foregroundRemap[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 8; ++i) doorState.backgroundRemap[i] = static_cast<uint8_t>(i);
    screenSetWindow(1, 1, screenColumns, 24);
    fake.lineOpened = true;
}
