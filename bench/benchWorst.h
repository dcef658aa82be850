// The worst hour: 100 and 250 doors on one folder, every round's key sent
// to all at one moment so that every line is drawn at once, beside as many
// minimal deadline writers in the same run.
#pragma once

#include "bench/benchDoorPlay.h"

// Measures and prints the part.
void benchWorstPart(const BenchSetup& setup);
