// Many doors at once on one folder (socket pairs, no sysop terminal) at
// 2 ms, against as many minimal writers at once.
#pragma once

#include <string>
#include <vector>

#include "bench/benchDoorPlay.h"
#include "bench/benchLineFigures.h"

struct ScaleResult {
    int doors = 0;
    LineFigures door, ref;
    int finished = 0, lost = 0, hung = 0, outOfStep = 0;
    double doorCpuSeconds = 0, doorWallSeconds = 0, refCpuSeconds = 0;
    std::vector<double> rssKiB;
    int namesExpected = 0, namesSaved = 0, entries = 0;
    std::vector<std::string> failures;
};

// Measures and prints 10, 100 and 250 doors; scale[1] and scale[2] are
// 100's and 250's, for the memory part.
void benchScalePart(const BenchSetup& setup, ScaleResult scale[3]);
