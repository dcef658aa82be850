// The league's screen: after the board's own rankings, when the control
// file names a league, the league's top players across every member board,
// in the rankings' style: rank, score, name, board.
#pragma once

#include <string>
#include <vector>

#include "codec/leagueMerge.h"
#include "ranks/rankFile.h"

// The board's players as a snapshot carries them (the first
// leaguePlayersMax, best first).
std::vector<LeaguePlayer> leaguePlayersOf(const std::vector<RankEntry>& entries);
// One row of the league's table on the screen and in RANKS.ASC: rank, score,
// name and board in 79 columns.
std::string leagueRowText(size_t rank, const LeagueRow& row);
// The league's screen; nothing without a league.
void showLeagueRankings();
