// The checks every drop-file target makes of the pure reader's answer: the
// names within their widths and free of control bytes, the minutes within
// 0 to 32767, and a fault only for a file that holds no record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/dropFile.h"

// Parses the bytes as the type with the options, checks the answer, and
// hands it back for the target's own checks; false when the file was
// refused.
bool fuzzDropFile(const uint8_t* data, size_t size, uint8_t bbsType, const DropOptions& options,
                  DropRecord& record);
