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
// Games in each folder at once (one per node of the smallest), and runs of
// them one after the other, pooled.
constexpr int folderGrowthGames = 10;
constexpr int folderGrowthRuns = 3;
struct FolderGrowth {
    int nodes;
    double cpuPerGameMs;  // median over the games that finished
    // The same games less their number lines' CPU ("Pull!" to "*"): the
    // part a folder's size can change (one door's lines may cost half as
    // much again as another's of the same run).
    double restPerGameMs;
    int finished, failed;
    std::vector<std::string> failures;
};
void measureFolderGrowth(const BenchSetup& setup, int games, int runs, std::vector<FolderGrowth>& out);
// Measures and prints it (part "folder").
void benchFolderPart(const BenchSetup& setup);
