// The PCBOARD.SYS reader of the 12 layout on any file contents: it reads
// the record or ends the program, and leaves every text field within its
// width and the local cursor on the screen.
#include <cstddef>
#include <cstdint>

#include "door/doorPcboard.h"
#include "fuzz/fuzzSupport.h"
#include "platform/fake/fakePlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    fuzzStartRemoteDoor();
    fakeSetFile("PCBOARD.SYS", fuzzText(data, size));
    try {
        doorReadPcboard12(doorPcboard12FileName);
    } catch (const FakeProgramExit&) {
    }
    fuzzCheckDoorFields();
    fuzzCheckCursor();
    return 0;
}
