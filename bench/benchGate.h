// The quick pass run after the tests: waiting cost at the door's prompts and
// the 2 ms line against its reference in the same run, with margins wide
// enough for a busy machine.
#pragma once

#include "bench/benchDoorPlay.h"

// Prints the gate's rows; 0 when every margin holds, 1 when one is crossed.
int benchGate(const BenchSetup& setup);
