// The line's pace and the key that stops it, each door's line alone (no
// other line runs meanwhile), against a minimal writer to absolute deadlines
// on the same kind of line.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bench/benchDoorPlay.h"
#include "bench/benchLineFigures.h"

struct PaceCase {
    int level;
    int delayMs;
    int games;       // of five rounds each
    int keyed;       // rounds of those games stopped by a key, spread among the others
    int refPace;     // reference rounds without a key
    int refKeyed;    // reference rounds stopped by a key
};

struct PaceResult {
    std::map<int, LineFigures> door, ref;  // by delay
    std::vector<double> gameRssKiB;
    std::vector<std::string> failures;
    int games = 0, gamesDone = 0;
    int overlaps = 0;  // pairs of lines that ran at the same time
    double seconds = 0;
};

// Plays the cases' games and reference rounds on lines of kind, giving up
// after limitUs.
void measurePace(const BenchSetup& setup, BenchLine kind, const std::vector<PaceCase>& cases, int64_t limitUs,
                 PaceResult& out);

// Measures and prints the part on a pty, a socket and a telnet socket;
// pace[0] and pace[1] are the pty's and the socket's, for the memory part.
void benchPacePart(const BenchSetup& setup, PaceResult pace[2]);
