// doorGetKey and doorReadLine, one after the other, over any bytes from the
// caller's line or the sysop's keyboard, until the input runs out or the
// door ends the program. The first byte sets the scene:
//   bit 0     the bytes are the sysop's local keys, not the caller's
//   bit 1     the status line is on (with a time limit of 30 minutes)
//   bit 2     stacked commands are allowed
//   bit 3     the local echo goes through the ANSI interpreter
//   bits 4-5  the bytes arrive 0, 5 ms, 25 ms or 2 s apart
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/io/doorInput.h"
#include "door/io/doorLineEdit.h"
#include "door/state/doorState.h"
#include "fuzz/fuzzSupport.h"
#include "platform/fake/fakePlatform.h"

static const int64_t spacingMicros[4] = {0, 5000, 25000, 2000000};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzSetInput(data, size);
    const uint8_t scene = data[0];
    if (scene & 8) fuzzResetAnsi();
    fuzzStartRemoteDoor();
    doorState.statusLineOn = (scene & 2) != 0;
    doorState.statusRedraw = true;
    doorState.timeLimitMinutes = 30;
    doorState.timeCheckOn = true;
    doorState.startTime = DoorStartTime{12, 0, 0, 0};
    doorState.stackingAllowed = (scene & 4) != 0;
    doorState.ansiLocal = (scene & 8) != 0;
    const int64_t spacing = spacingMicros[(scene >> 4) & 3];
    for (size_t i = 1; i < size; ++i) {
        int64_t due = static_cast<int64_t>(i - 1) * spacing;
        if (scene & 1) {
            fakeKeyAt(due, data[i]);
        } else {
            fakeLineAt(due, data[i]);
        }
    }
    try {
        for (;;) {
            uint8_t key = doorGetKey();
            fuzzCheck(key != 0 && key != 1, "doorGetKey never gives 0 or 1");
            fuzzCheckDoorFields();
            std::string line = doorReadLine();
            fuzzCheck(line.size() <= doorTextWidth, "lines at most 255");
            fuzzCheckDoorFields();
            fuzzCheckCursor();
        }
    } catch (const FakeProgramExit&) {
    } catch (const FakeStall&) {
    }
    fuzzCheckDoorFields();
    fuzzCheckCursor();
    return 0;
}
