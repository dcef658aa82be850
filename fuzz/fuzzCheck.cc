/*
 * Holds the input by pointer, not by copy, so fuzzSetInput must run before the first check and the
 * bytes must stay alive until the last.
 */
#include "fuzz/fuzzCheck.h"

#include <cstdio>
#include <cstdlib>

static const uint8_t* inputData = nullptr;
static size_t inputSize = 0;

void fuzzSetInput(const uint8_t* data, size_t size) {
    inputData = data;
    inputSize = size;
}

void fuzzCheck(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\ninput (%zu bytes):", invariant, inputSize);
    for (size_t i = 0; i < inputSize; ++i) std::fprintf(stderr, " %02x", inputData[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}
