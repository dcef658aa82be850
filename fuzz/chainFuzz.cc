// The CHAIN.TXT reader on any file contents: it reads the file or ends
// the program, and leaves every text field within its width and the local
// cursor on the screen.
#include <cstddef>
#include <cstdint>

#include "door/startup/doorChain.h"
#include "fuzz/fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzReadFile(data, size, "chain.txt", [] { doorReadChain(doorChainFileName); });
}
