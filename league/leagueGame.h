// What the game asks of the league: a send after every save, a cheap look
// at the inbound at every start, and the league's table to show. Each is
// nothing when the control file names no league; a league that cannot run
// (a word missing, no key file) says why in CLAYV.LOG and the game goes on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "codec/leagueMerge.h"

// The board's players (best first) sent as its new snapshot.
void leagueAfterSave(const std::vector<LeaguePlayer>& players);
// Receives when the inbound changed since the last receive (its folder's
// modification moment, no listing otherwise).
void leagueLookAtStart();
// The league's top rows as this board last merged them; empty without a
// league. leagueName is the league's name then.
std::vector<LeagueRow> leagueTopRows(size_t top, std::string& leagueName);
// The most rows the league's screen and files show.
constexpr size_t leagueShownRows = 20;
