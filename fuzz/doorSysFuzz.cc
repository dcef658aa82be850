// The DOOR.SYS reader on any file contents. The first byte's bit 0 sets
// REALNAMES; the file follows. Besides the checks of every drop file: local
// mode is exactly port 0 or rate 0, graphics plain or ANSI.
#include <cstddef>
#include <cstdint>

#include "fuzz/dropFileCheck.h"
#include "fuzz/fuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    DropRecord record;
    if (!fuzzDropFile(data + 1, size - 1, bbsTypeDoorSys, {(data[0] & 1) != 0, false}, record)) return 0;
    fuzzSetInput(data, size);
    fuzzCheck(*record.localMode == (*record.comPort == 0 || *record.baudRate == 0),
              "local exactly on port 0 or rate 0");
    fuzzCheck(*record.graphicsLevel == 1 || *record.graphicsLevel == 3, "graphics plain or ANSI");
    return 0;
}
