// The league's table in the web files, beside the board's own rankings:
// RANKS.HTM gains a "League" section before its footer, RANKS.JSON a
// "league" member ({"name": ..., "players": [{"rank", "score", "name",
// "board"}]}) after its others. Without a league both files are as before.
#pragma once

#include <string>
#include <vector>

#include "codec/leagueMerge.h"

std::string leaguePageSection(const std::string& leagueName, const std::vector<LeagueRow>& rows);
std::string leagueJsonMember(const std::string& leagueName, const std::vector<LeagueRow>& rows);
// The page with the section put in before its footer.
std::string leaguePageWith(const std::string& page, const std::string& section);
// The JSON text (an object ending "\n}\n") with the member added last.
std::string leagueJsonWith(const std::string& json, const std::string& member);
