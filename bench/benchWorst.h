// The worst hour: 100 and 250 doors on one folder, every round's key sent
// to all at one moment so that every line is drawn at once, beside as many
// minimal deadline writers in the same run.
#pragma once

#include "bench/benchDoorPlay.h"

#include <string>
#include <vector>

// Measures and prints the part.
void benchWorstPart(const BenchSetup& setup);

// A game's CPU as the folder grows: the same games in folders holding the
// files of 10, 100 and 250 nodes.
constexpr int folderGrowthNodes[3] = {10, 100, 250};
struct FolderGrowth {
    int nodes;
    double cpuPerGameMs;  // median over the games that finished
    int finished, failed;
    std::vector<std::string> failures;
};
void measureFolderGrowth(const BenchSetup& setup, int games, std::vector<FolderGrowth>& out);
// Measures and prints it (part "folder").
void benchFolderPart(const BenchSetup& setup);
