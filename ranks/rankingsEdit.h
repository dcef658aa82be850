// The sysop's changes to RANKS.CLV (/RANKS): each one is made under the
// rankings lock on the file as it is at that moment, so what nodes saved
// meanwhile is kept, and replaces the file atomically as a game's save does.
// A player is the one at the place the sysop chose when the file still has
// that name and score there; otherwise the first of that name and score, or
// else the only one of that name. So a change never falls on another player
// when the order moved meanwhile, nor on the first of two of one name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ranks/rankFile.h"

enum class RankEditKind : uint8_t { remove, rename, setScore };

struct RankEdit {
    RankEditKind kind;
    std::string name;     // the player changed
    std::string newName;  // rename: the new name (cleaned, not empty)
    int32_t score;        // setScore: the new score; the title becomes the one the game gives it
    size_t place;         // where the sysop saw the player, from 0
    int32_t seenScore;    // the player's score as the sysop saw it
};

enum class RankEditOutcome : uint8_t {
    done,
    notFound,   // no player of that name and score any more (another change came first)
    nameTaken,  // rename: another player has the new name
    failed,     // the file could not be locked, read or written: see reason
};

// Applies the edit; `entries` becomes the file as it stands afterwards (as
// read when nothing was written). On failure `reason` says why and `error`
// holds the code (exitRankingsLocked for the lock).
RankEditOutcome rankingsApplyEdit(const RankEdit& edit, std::vector<RankEntry>& entries, std::string& reason,
                                  int& error);
