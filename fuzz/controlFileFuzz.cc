// The control-file reader on any file contents: it applies the lines or ends
// the program on an invalid value, and leaves every text field within its
// width and the local cursor on the screen.
#include <cstddef>
#include <cstdint>

#include "door/startup/doorControlFile.h"
#include "fuzz/fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadFile(data, size, "CLAYV.CTL", [] { doorReadControlFile("CLAYV.CTL"); });
}
