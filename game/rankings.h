// The rankings: every player's best score and title, highest first, in
// memory and in RANKS.CLV, which several nodes of one BBS share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RankEntry {
    int32_t score;
    std::string name;
    std::string title;
};

constexpr int rankCapacity = 50;
constexpr const char* rankingsFileName = "RANKS.CLV";
// The most of RANKS.CLV that is read: room for tens of thousands of players
// (a merge of boards, a hand-made file); a bigger file is refused whole.
constexpr size_t rankingsFileMaxBytes = 4 * 1024 * 1024;
// A score line that is not a decimal integer.
constexpr int rankErrorBadScore = 106;

// Entries 1 to rankCount are rankTable[0] to rankTable[rankCount - 1].
extern RankEntry rankTable[rankCapacity];
extern int16_t rankCount;

void clearRankings();
// Reads RANKS.CLV into entries (at most rankCapacity of them). Returns 0 or
// an error code: the file's (2 when it is missing) or rankErrorBadScore.
int readRankingsFile(RankEntry* entries, int16_t& count);
// Reads RANKS.CLV into the table; a failure ends the program with its error
// code (2 for a missing file).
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
// it too.
void saveRankings();
