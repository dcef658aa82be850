// The PCBOARD.SYS reader of the 14 layout on any file contents: it reads
// the record or ends the program, and leaves every text field within its
// width and the local cursor on the screen.
#include <cstddef>
#include <cstdint>

#include "door/startup/doorPcboard.h"
#include "fuzz/fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadFile(data, size, "PCBoard.Sys", [] { doorReadPcboard14(doorPcboard14FileName); });
}
