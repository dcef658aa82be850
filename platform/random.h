// The random-number generator: uniform draws, seeded once at start-up.
#pragma once

#include <cstdint>

void randomSeed(uint32_t seed);
// A uniform draw from 0 to range - 1 (range > 0).
uint32_t randomBelow(uint32_t range);
