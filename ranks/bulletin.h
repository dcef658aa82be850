// The scores bulletin: the rankings as two files that a BBS host shows in
// its bulletin menu or at logon, RANKS.ASC in plain text and RANKS.ANS with
// ANSI colours. Both are DOS text (CR LF), at most 79 columns wide, in the
// PC character set; control characters in a name or title become "?", so no
// caller's name can send a sequence to the terminals of those who read it.
// Beside them, for the BBS's web site, the web page RANKS.HTM and the data
// file RANKS.JSON (ranks/rankingsPage.h, ranks/rankingsJson.h).
#pragma once

#include <string>
#include <vector>

#include "ranks/hallOfFame.h"
#include "ranks/rankFile.h"

constexpr const char* bulletinPlainName = "RANKS.ASC";
constexpr const char* bulletinAnsiName = "RANKS.ANS";

// The board's name that RANKS.HTM carries (the control file's BBSNAME, PC
// characters), for every write and refresh from now on; none until set.
void bulletinSetBoardName(const std::string& name);

// The table, and below it the hall of fame's latest winners when FAME.CLV
// holds a closed period.
std::string bulletinPlainText(const RankEntry* entries, int count);
std::string bulletinAnsiText(const RankEntry* entries, int count);

// Writes the four files into folder (empty: the working directory), each
// replaced atomically, in the order RANKS.ASC, RANKS.ANS, RANKS.HTM,
// RANKS.JSON. Returns 0, or the error code of the first file that could not
// be written (that file keeps its old contents, the later ones are not
// written); failedName is then its path.
int bulletinWrite(const std::string& folder, const RankEntry* entries, int count,
                  const std::vector<HallOfFamePeriod>& hallOfFame, std::string& failedName);

// Rewrites whichever of the four files exists in the working directory (the
// door folder); creates none, so a sysop who wants only some of them deletes
// the others. Called under the rankings lock, it also sweeps away temporary
// files that killed refreshes left. A file that cannot be written keeps its
// old contents and gets a line in the log. Returns 0 or the first error code.
// The names are looked up in the folder's listing, the save's; without one,
// in a listing of the refresh's own.
int bulletinRefresh(FolderListing& folder, const RankEntry* entries, int count);
int bulletinRefresh(const RankEntry* entries, int count);

// "rangedoor /BULLETIN [folder]": reads RANKS.CLV under the rankings lock,
// writes the four files into folder (or the door folder) and ends the
// program: exit code 0 with a line on standard output, or the file error
// code with a line on standard error.
[[noreturn]] void bulletinCommand(const std::string& folder);
