// The rankings: every player's best score and title, highest first, in
// memory and in RANKS.CLV, which several nodes of one BBS share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/rankText.h"
#include "platform/folderListing.h"

// The players the rankings screen and the bulletin show, and the most the
// game lets in: a new player is refused once the file holds this many. A
// file with more (a merge of two boards, a hand-made file) keeps them all:
// the ones past the table stay in the file in their order, and one of them
// who plays again is known and climbs as anyone would.
constexpr int rankCapacity = 50;
constexpr const char* rankingsFileName = "RANKS.CLV";
// The most of RANKS.CLV that is read: room for tens of thousands of players
// (a merge of boards, a hand-made file); a bigger file is refused whole.
constexpr size_t rankingsFileMaxBytes = 4 * 1024 * 1024;
// A score line that is not a whole number, or one outside 32 bits.
constexpr int rankErrorBadScore = 106;
// Where a name or title is shown in a row of the rankings screen.
constexpr size_t rankShownNameWidth = 30;
constexpr size_t rankShownTitleWidth = 35;

// What reading RANKS.CLV found. Names and titles come cleaned of control
// bytes, so an old file's escape sequences never reach a screen.
struct RankFile {
    std::vector<RankEntry> entries;  // every player, in the file's order
    int error;                       // 0, the file's error code, or rankErrorBadScore
    int badLine;                     // the bad score's line, from 1
    std::string problem;             // what is wrong with it, for the sysop
};

// Reads RANKS.CLV. A missing file is error 2, or an empty list when
// missingIsEmpty (a save after the sysop removed the file).
void rankFileRead(RankFile& file, bool missingIsEmpty);
// The same, the name looked up in the folder's listing (a save's).
void rankFileRead(FolderListing& folder, RankFile& file, bool missingIsEmpty);
// The entries as the file holds them: score, name and title lines, CR LF.
// Names and titles are written cleaned, so no record can hold a line end.
std::string rankFileText(const std::vector<RankEntry>& entries);
// Why the file failed, for the log and the sysop: "RANKS.CLV line 4: the
// score "12a" is not a whole number", "RANKS.CLV: access denied (error 5)".
std::string rankFileReason(const RankFile& file);
// The entry at i moved to its place by the game's order: above every entry
// with a strictly lower score and below every one with a strictly higher,
// so among equal scores the one that was there first stays ahead.
void rankPlaceEntry(std::vector<RankEntry>& entries, size_t i);
// The exit code for a rankings lock that could not be had: the file error
// code when the folder refuses the lock file (access denied, as in a
// read-only folder; path not found; too many open files), else
// exitRankingsLocked (the lock itself refused, as by a shared folder
// without a lock manager).
int rankLockFailureCode(int lockError);
// The index of the entry with exactly this name, -1 when there is none.
int rankFind(const std::vector<RankEntry>& entries, const std::string& name);
// "50 players", or "10000 players (the rankings show the first 50; the
// other 9950 are kept in RANKS.CLV as they are)".
std::string rankHoldsText(size_t count);
