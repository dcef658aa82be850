// The caller's minutes as today's drop files write them.
#pragma once

#include <cstdint>

// The minutes left as the time limit: a count too large for the field (a
// host's "unlimited", 99999) is the most the field holds, not its low bits,
// which could read as no time at all.
int16_t doorMinutesFromNumber(int32_t minutes);
