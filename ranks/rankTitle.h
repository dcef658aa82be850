// The titles the rankings give: each final score earns one.
#pragma once

#include <cstdint>

// The title a final score earns: the first whose threshold it exceeds, else
// "Chump".
const char* titleForScore(int32_t score);
