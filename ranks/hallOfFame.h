// The hall of fame: the rankings of each period the sysop (or the control
// file's RESET word) has closed, kept in a file of its own in the door folder.
// FAME.CLV's format is written in codec/rankText.h; a missing file is an
// empty hall of fame with no period begun.
#pragma once

#include <string>
#include <vector>

#include "ranks/rankFile.h"

constexpr const char* hallOfFameFileName = "FAME.CLV";

// Reads FAME.CLV. Returns 0 (a missing file gives an empty hall), the
// file's error code, or rankErrorBadScore for a file that is not in the
// format (a count or score that is no number); `problem` then says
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
// What tells one period from the next: its first day and the count of
// periods closed before it. A reset on the day its period began keeps the
// day, but it adds the period it closed; "" when the file cannot be read.
std::string hallOfFamePeriodMark();
std::string hallOfFamePeriodMark(FolderListing& folder);
