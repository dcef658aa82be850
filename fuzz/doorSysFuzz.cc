// The DOOR.SYS reader on any file contents. The first byte's bit 0 sets
// REALNAMES; the file follows. The reader reads the file or ends the
// program; local mode is exactly port 0 or rate 0, graphics plain or ANSI,
// text fields within their widths and the local cursor on the screen.
#include <cstddef>
#include <cstdint>

#include "door/startup/doorDoorSys.h"
#include "door/state/doorState.h"
#include "fuzz/fuzzSupport.h"
#include "platform/fake/fakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzSetInput(data, size);
    fuzzStartRemoteDoor();
    doorState.realNames = (data[0] & 1) != 0;
    fakeSetFile("DOOR.SYS", fuzzText(data + 1, size - 1));
    bool ended = false;
    try {
        doorReadDoorSys(doorDoorSysFileName);
    } catch (const FakeProgramExit&) {
        ended = true;
    }
    if (!ended) {
        const DoorState& d = doorState;
        fuzzCheck(d.localMode == (d.comPort == 0 || d.baudRate == 0), "local exactly on port 0 or rate 0");
        fuzzCheck(d.graphicsLevel == 1 || d.graphicsLevel == 3, "graphics plain or ANSI");
    }
    fuzzCheckDoorFields();
    fuzzCheckCursor();
    return 0;
}
