// The rankings as a game uses them: the table of this run, its player's
// place in it, the rankings and hall-of-fame screens, and the save that
// merges the player into RANKS.CLV and then publishes the bulletin.
#pragma once

#include <vector>

#include "ranks/rankFile.h"

// Every player of the file, best first; the table is the first rankCapacity
// of them.
extern std::vector<RankEntry> rankTable;

// An empty table, no player of this run loaded yet.
void clearRankings();
// Reads RANKS.CLV into the table; a failure ends the program with its error
// code (2 for a missing file), telling the caller that the game cannot go
// on and the sysop why.
void loadRankings();
// Adds playerName with score 0 and "Chump" when no entry has it; a full table
// ends the program.
void addPlayerIfNew();
// totalScore and playerTitle become the player's best when they beat it; the
// entry climbs past entries with a strictly lower score.
void recordBestScore();
// Takes the file as it is now, with this run's player merged into it, as the
// table, so that what is shown after a game includes what other nodes saved.
void refreshRankings();
void showRankings();
// Under the file lock: reads the file again, merges this run's player into
// it and replaces it; the table becomes what was written. The scores
// bulletin's files in the door folder, where they exist, are rewritten from
// it too. A save that fails tells the caller that the score could not be
// kept, the sysop why, and ends with the error's code (exitRankingsLocked
// when the lock cannot be had). A player the sysop removed from the file
// (/RANKS) while this run played is not put back by the merge; one removed
// by a reset is, as a new player of the new period.
void saveRankings();

// The game's hall-of-fame screen (HALLOFFAME RANKINGS), shown after the
// rankings screen, with the More prompt; nothing when no period has closed.
void showHallOfFame();
// The intro's line (HALLOFFAME INTRO): the last period's winner, centred;
// a blank line when no period has closed.
void writeHallOfFameIntroLine();
