// The DOOR32.SYS reader on any file contents. The first byte's bit 0 sets
// REALNAMES; the file follows. Descriptor 7 is an open socket and 4 an open
// terminal. The reader reads the file or ends the program; the line it names
// is the standard input and output, or a descriptor that is open and of the
// kind the file names; text fields stay within their widths and the local
// cursor on the screen.
#include <cstddef>
#include <cstdint>

#include "door/startup/doorDoor32.h"
#include "door/state/doorState.h"
#include "fuzz/fuzzSupport.h"
#include "platform/callerLine.h"
#include "platform/fake/fakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzSetInput(data, size);
    fuzzStartRemoteDoor();
    doorState.realNames = (data[0] & 1) != 0;
    fake.usableSockets = {7};
    fake.usableTerminals = {4};
    fake.lineSourceHandle = -2;
    fakeSetFile("door32.sys", fuzzText(data + 1, size - 1));
    bool ended = false;
    try {
        doorReadDoor32(doorDoor32FileName);
    } catch (const FakeProgramExit&) {
        ended = true;
    }
    if (!ended) {
        int kind = fake.lineSourceKind;
        int handle = fake.lineSourceHandle;
        fuzzCheck((kind == static_cast<int>(LineSource::standardIo) && handle == -1) ||
                      (kind == static_cast<int>(LineSource::socketHandle) && handle == 7) ||
                      (kind == static_cast<int>(LineSource::serialHandle) && handle == 4),
                  "the line is standard I/O or an open descriptor of its kind");
        fuzzCheck(doorState.graphicsLevel == 1 || doorState.graphicsLevel == 3, "graphics plain or ANSI");
    }
    fuzzCheckDoorFields();
    fuzzCheckCursor();
    return 0;
}
