/*
 * Turns the board's rankings into the league's player list, and the league's merged rows into
 * screen lines. The screen asks the league for its rows and name together, then formats each row
 * with leagueRowText.
 */
#include "game/leagueScreen.h"

#include "codec/outsideText.h"
#include "codec/textUtil.h"
#include "door/io/doorOutput.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "game/screenText.h"
#include "league/leagueGame.h"

// Keeps the order it is given, so entries must already run best first for the cut to drop the
// lowest.
std::vector<LeaguePlayer> leaguePlayersOf(const std::vector<RankEntry>& entries) {
    std::vector<LeaguePlayer> players;
    for (size_t i = 0; i < entries.size() && i < leaguePlayersMax; ++i) {
        players.push_back({entries[i].score, entries[i].name, entries[i].title});
    }
    return players;
}

std::string leagueRowText(size_t rank, const LeagueRow& row) {
    std::string place = std::to_string(rank) + ".";
    // Right-aligns the place in five columns: rank 3 becomes "   3." and rank 10 "  10.".
    if (place.size() < 5) place.insert(0, 5 - place.size(), ' ');
    std::string score = numberText(row.score);
    if (score.size() < 9) score.insert(0, 9 - score.size(), ' ');
    return place + score + "     " + outsideTextFit(row.name, rankShownNameWidth) +
           outsideTextFit(row.boardName, 79 - 5 - 9 - 5 - rankShownNameWidth);
}

void showLeagueRankings() {
    std::string name;
    std::vector<LeagueRow> rows = leagueTopRows(leagueShownRows, name);
    // An empty name means no league; a named league without rows still gets its screen and a
    // message.
    if (name.empty()) return;
    doorSetActivity("league");
    // Stays on until the key has been taken, and must be cleared again before returning.
    doorState.morePromptOn = true;
    doorClearScreen();
    writeBlankLines(1);
    writeCentred("L E A G U E     " + name);
    writeBlankLines(1);
    doorWriteLine(" Rank    Score     Name                          Board");
    doorWriteLine(" ----    -----     ----                          -----");
    for (size_t i = 0; i < rows.size(); ++i) doorWriteLine(leagueRowText(i + 1, rows[i]));
    if (rows.empty()) doorWriteLine("          No board of the league has sent its scores yet.");
    hitAnyKey();
    doorState.morePromptOn = false;
}
