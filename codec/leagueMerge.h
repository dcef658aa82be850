// The league's merge: for each member, the snapshot with the highest
// sequence number is kept. The result does not depend on the order the
// snapshots arrive in; a duplicate or a replay of an older one changes
// nothing; a snapshot of a board that is not on the roster is dropped.
// Two different snapshots with one sequence (a board whose store was
// restored from a backup) are settled by their text, so every board of the
// league keeps the same one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "codec/leaguePacket.h"

// The member of the roster at that address, or nullptr.
const LeagueMember* leagueMemberOf(const std::vector<LeagueMember>& roster, const FtnAddress& address);

// Merges one snapshot into boards (kept in address order). Returns true
// when boards changed.
bool leagueMergeSnapshot(std::vector<LeagueSnapshot>& boards, const std::vector<LeagueMember>& roster,
                         const LeagueSnapshot& snapshot);
// Drops the snapshots of boards that are no longer on the roster.
void leagueDropRemoved(std::vector<LeagueSnapshot>& boards, const std::vector<LeagueMember>& roster);

// One row of the league's table.
struct LeagueRow {
    int32_t score;
    std::string name;
    std::string title;
    std::string boardName;
    FtnAddress board;
};

// Every board's players, best first (a higher score first; among equal
// scores by board address, then in the board's own order), at most top rows.
// A board is named as the hub's roster names it (the name its sysop gave
// with /LEAGUE ADD); a board not on the roster by the name it gives itself.
std::vector<LeagueRow> leagueTable(const std::vector<LeagueSnapshot>& boards, const std::vector<LeagueMember>& roster,
                                   size_t top);
