// RANKS.JSON: the rankings and the hall of fame as data for a BBS's own web
// pages. The shape (documented in clayvorantis(5)):
//
//   {
//     "game": "Clayvorantis",
//     "version": "1.0.0",                 the door's version
//     "made": "2026-12-25T18:40:10",      local time of the door's machine
//     "players": [                        best first, as in RANKS.CLV
//       {"rank": 1, "score": 6000, "name": "JANE DOE", "title": "Sharpshooter"}
//     ],
//     "hallOfFame": [                     the closed periods, in the file's order
//       {"closedOn": "2026-11-30", "players": [ ...the same player records... ]}
//     ]
//   }
//
// Strings are UTF-8 and JSON-escaped; every key is always present; the lines
// end with LF.
#pragma once

#include <string>
#include <vector>

#include "platform/logFile.h"
#include "ranks/hallOfFame.h"
#include "ranks/rankFile.h"

constexpr const char* rankingsJsonName = "RANKS.JSON";

std::string rankingsJsonText(const RankEntry* entries, int count, const std::vector<HallOfFamePeriod>& hallOfFame,
                             const LogDateTime& made, const std::string& version);

// The text as a JSON string literal, quotes included.
std::string rankingsJsonString(const std::string& utf8Text);
