// The hall of fame: the rankings of each period the sysop (or the control
// file's RESET word) has closed, kept in a file of its own in the door folder.
//
// FAME.CLV is DOS text (CR LF), in the PC character set:
//   line 1      the day the current period began (YYYY-MM-DD), the day of
//               the last reset or the day RESET first saw the folder
//   then each closed period, the newest first:
//     a line    the day it was closed (YYYY-MM-DD)
//     a line    how many of its players follow (0 to 10)
//     3 lines   for each of them, best first: score, name and title, as in
//               RANKS.CLV; the first is the period's winner
// A missing file is an empty hall of fame with no period begun.
#pragma once

#include <string>
#include <vector>

#include "ranks/rankFile.h"

// One closed period: the day it was closed and its best players, best first
// (at most ten; the first is the period's winner).
struct HallOfFamePeriod {
    std::string closedOn;  // "YYYY-MM-DD"
    std::vector<RankEntry> top;
};

constexpr const char* hallOfFameFileName = "FAME.CLV";
constexpr int hallOfFameTopCount = 10;

// The whole file.
struct HallOfFame {
    std::string periodStart;                // "" when no period has begun
    std::vector<HallOfFamePeriod> periods;  // newest first
};

// Reads FAME.CLV. Returns 0 (a missing file gives an empty hall), the
// file's error code, or rankErrorBadScore for a file that is not in the
// format above (a count or score that is no number); `problem` then says
// which line and what.
int hallOfFameReadFile(HallOfFame& fame, std::string& problem);
int hallOfFameReadFile(FolderListing& folder, HallOfFame& fame, std::string& problem);
// The file's text.
std::string hallOfFameText(const HallOfFame& fame);
// Replaces FAME.CLV atomically. Returns 0 or the error code.
int hallOfFameWriteFile(const HallOfFame& fame);
int hallOfFameWriteFile(FolderListing& folder, const HallOfFame& fame);

// For the bulletin and the web page: the closed periods, newest first;
// empty when there are none or the file cannot be read.
std::vector<HallOfFamePeriod> hallOfFameRead();
std::vector<HallOfFamePeriod> hallOfFameRead(FolderListing& folder);
// The day the current period began, "" when none has or the file cannot be
// read.
std::string hallOfFamePeriodStart();
std::string hallOfFamePeriodStart(FolderListing& folder);
