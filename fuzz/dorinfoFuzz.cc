// The DORINFO reader on any file contents. The first byte's bit 3 sets
// COLOR1, and its low 3 bits give the length of a node parameter that
// follows (the door makes the file's name of it; the reader does not see
// it); then the file. Besides the checks of every drop file: local mode is
// exactly port 0 or rate 0.
#include <cstddef>
#include <cstdint>

#include "fuzz/dropFileCheck.h"
#include "fuzz/fuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t skipped = data[0] & 7;
    if (skipped > size - 1) skipped = size - 1;
    DropRecord record;
    const uint8_t* file = data + 1 + skipped;
    if (!fuzzDropFile(file, size - 1 - skipped, bbsTypeDorinfo, {false, (data[0] & 8) != 0}, record)) return 0;
    fuzzSetInput(data, size);
    fuzzCheck(*record.localMode == (*record.comPort == 0 || *record.baudRate == 0),
              "local exactly on port 0 or rate 0");
    return 0;
}
