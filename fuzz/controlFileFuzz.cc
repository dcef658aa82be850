// The control-file reader on any file contents: it applies the lines or ends
// the program on an invalid value, and leaves every text field within its
// width and the local cursor on the screen.
#include <cstddef>
#include <cstdint>

#include "door/doorControlFile.h"
#include "fuzz/fuzzSupport.h"
#include "platform/fake/fakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    fuzzStartRemoteDoor();
    fakeSetFile("CLAYV.CTL", fuzzText(data, size));
    try {
        doorReadControlFile("CLAYV.CTL");
    } catch (const FakeProgramExit&) {
    }
    fuzzCheckDoorFields();
    fuzzCheckCursor();
    return 0;
}
