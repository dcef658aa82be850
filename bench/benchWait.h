// Waiting at a key prompt: the door's CPU share and wake-ups at its prompts
// on each kind of line, and ctledit's, each beside a child blocked in
// poll(-1) on the same line.
#pragma once

#include <string>
#include <vector>

#include "bench/benchDoorPlay.h"


// A wait to measure: a program at a prompt on a line. The door's waits are
// measured at the start level's line ("-->"), its wait for a key with the
// status line running (the "any key" prompts sleep to the idle limit).
struct WaitCase {
    std::string name;
    BenchLine line;
    bool statusOn;        // STATUS ON in the control file
    enum Program { door, localName, ctledit } program;
    // The prompts answered with a space first, and the prompt of the wait
    // (the local screen puts cursor moves between words).
    std::vector<std::string> before;
    std::string prompt;
};

// The waits measured.
extern const std::vector<WaitCase> waitCases;

struct WaitFigures {
    std::vector<double> door, ref;            // share of one core, one per repetition
    std::vector<double> doorWakes, refWakes;  // wake-ups a second, one per repetition
    std::vector<std::string> failures;
};

// Measures each case repetitions times over one wait, every program at once.
void measureWaiting(const BenchSetup& setup, int repetitions, std::vector<WaitFigures>& out);

// Measures and prints the part's rows.
void benchWaitPart(const BenchSetup& setup);
