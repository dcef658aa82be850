/*
 * One generator serves every draw, so the same seed repeats the same sequence.
 */
#include "platform/random.h"

#include <random>

static std::mt19937 generator;

void randomSeed(uint32_t seed) { generator.seed(seed); }

uint32_t randomBelow(uint32_t range) {
    std::uniform_int_distribution<uint32_t> draw(0, range - 1);
    return draw(generator);
}
