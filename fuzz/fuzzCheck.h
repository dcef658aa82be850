// The fuzz targets' invariant check: a broken invariant is reported with the
// input's bytes in hex and ends the run with abort, so that the fuzzer keeps
// the input as a finding.
#pragma once

#include <cstddef>
#include <cstdint>

// The input being run, for the report.
void fuzzSetInput(const uint8_t* data, size_t size);
void fuzzCheck(bool holds, const char* invariant);
