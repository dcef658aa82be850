/*
 * Runs one league command from the command line and ends the program with its code. The control
 * file is read first, then the words are gathered, and the rankings are loaded only for SEND.
 */
#include "game/leagueSwitch.h"

#include "codec/textUtil.h"
#include "door/startup/doorControlFile.h"
#include "game/leagueScreen.h"
#include "league/leagueCommand.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "ranks/bulletin.h"
#include "ranks/rankFile.h"

void leagueSwitchCommand() {
    doorReadControlFile(doorControlFileName);
    std::vector<std::string> words;
    // Starts at 2 because parameter 1 is the switch itself.
    for (int n = 2; n <= commandLineCount(); ++n) words.push_back(commandLineParameter(n));
    std::string word = words.empty() ? "" : upperCase(words[0]);
    std::vector<LeaguePlayer> players;
    if (word == "SEND") {
        RankFile file;
        rankFileRead(file, true);
        players = leaguePlayersOf(file.entries);
    }
    int code = leagueCommand(words, players);
    // A failed receive leaves the bulletin files alone. So does a lock not gained or a rankings
    // file that reads with an error, but the exit code then stays 0.
    if (code == 0 && word == "RECEIVE") {
        bulletinSetBoardName(doorControlFileBbsName(doorControlFileName));
        FileLock lock{};
        if (fileLock(rankingsFileName, lock) == 0) {
            RankFile file;
            rankFileRead(file, true);
            if (file.error == 0) {
                // Caps the count at rankCapacity, even if the file holds more entries.
                int shown = file.entries.size() < static_cast<size_t>(rankCapacity)
                                ? static_cast<int>(file.entries.size())
                                : rankCapacity;
                bulletinRefresh(file.entries.data(), shown);
            }
            fileUnlock(lock);
        }
    }
    exitProgram(code);
}
