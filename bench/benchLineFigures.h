// What the caller's reads tell of the number lines a door or a writer drew.
#pragma once

#include <string>
#include <vector>

#include "bench/benchCaller.h"

struct LineFigures {
    // lateUs: each character's time less the blank line's and its own
    // multiple of the delay, i.e. how late it came against an even grid.
    std::vector<double> spanUs, totalUs, gapUs, keyUs, lateUs;
    int lines = 0, keyed = 0, joined = 0, wrongText = 0, maxAfterKey = 0, incomplete = 0;
};

// Adds a line as the caller received it; expected is the line the door draws
// ("" to skip the check), delayMs its pause.
void addLine(LineFigures& f, const CallerLineRecord& r, const std::string& expected, int delayMs);
