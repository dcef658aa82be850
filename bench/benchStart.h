// Start-up: from exec to the caller's first byte on a pty and on a socket,
// beside a minimal program exec'd that writes a byte.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bench/benchDoorPlay.h"

struct StartFigures {
    std::vector<double> doorUs, refUs;
    std::vector<long> refRssKiB;
    std::vector<std::string> failures;
};

using StartFiguresByLine = std::map<BenchLine, StartFigures>;

// Measures (the figures are printed later, the memory part uses the
// reference's) and prints.
void benchStartMeasure(const BenchSetup& setup, StartFiguresByLine& starts);
void benchStartPrint(const StartFiguresByLine& starts);
