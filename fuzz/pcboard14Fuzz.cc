// The PCBOARD.SYS of the PCBoard 14 layout reader on any file contents: a record, or a fault only
// for a file that holds none; the checks of every drop file on the record.
#include <cstddef>
#include <cstdint>

#include "fuzz/dropFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DropRecord record;
    fuzzDropFile(data, size, bbsTypePcboard14, {}, record);
    return 0;
}
