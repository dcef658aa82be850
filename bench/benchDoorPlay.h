// How the benchmark's callers meet the door: a folder of nodes with their
// control file, drop files and rankings; which program a caller plays, on
// which line; the number lines the door draws.
#pragma once

#include <string>
#include <vector>

#include "bench/benchCaller.h"
#include "game/numberLines.h"

// The programs measured: the door, ctledit beside it, and this benchmark,
// whose reference modes the door is set against.
struct BenchSetup {
    std::string program;
    std::string ctledit;  // beside the program
    std::string self;
};

// The number line the door draws at a start level.
std::string lineOfLevel(int level);

// A player's last name from a number: letters only, so that the name keeps
// its case through the door's capitalisation ("Caller Bab").
std::string lastNameOf(int n);

// A folder with nodes drop files, players of distinctNames last names.
std::string makeFolder(int nodes, int distinctNames, bool statusOn = true);

// What the doors of nodes 1 to nodes of dir wrote on their standard error
// that is not a copy of their log.
std::string doorErrorsText(const std::string& dir, int nodes);

// The caller plays the door, node `node` of dir, on the line.
void playsDoor(Caller& c, const BenchSetup& setup, BenchLine line, const std::string& dir, int node);

// The caller plays a reference: this program in one of its reference modes.
void playsReference(Caller& c, const BenchSetup& setup, BenchLine line, const std::vector<std::string>& mode);

// The pace writer's mode: the number line every periodMs, preMs from the key
// to "Pull!" and postMs from the "*" to the next prompt.
std::vector<std::string> paceWriterMode(int periodMs, int preMs, int postMs);
