// The hall of fame: the rankings of each period the sysop (or the control
// file's RESET word) has closed, kept in a file of its own in the door folder.
#pragma once

#include <string>
#include <vector>

#include "game/rankings.h"

// One closed period: the day it was closed and its best players, best first
// (at most ten; the first is the period's winner).
struct HallOfFamePeriod {
    std::string closedOn;  // "YYYY-MM-DD"
    std::vector<RankEntry> top;
};

constexpr const char* hallOfFameFileName = "FAME.CLV";
constexpr int hallOfFameTopCount = 10;
