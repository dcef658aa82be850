#include "game/rankings.h"

#include <utility>

#include "codec/outsideText.h"
#include "codec/screen.h"
#include "codec/textUtil.h"
#include "door/io/doorOutput.h"
#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "game/gameState.h"
#include "game/screenText.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "ranks/bulletin.h"
#include "ranks/hallOfFame.h"

std::vector<RankEntry> rankTable;

static const char* const newPlayerTitle = "Chump";

// What the load (or this run's last save) found: whether this run's player
// was in the file, and the period the file belonged to then. A player
// missing at a save was removed by the sysop, unless a reset began a new
// period meanwhile.
struct RankingsLoad {
    bool playerWasInFile;
    std::string period;  // hallOfFamePeriodMark
};

static RankingsLoad loaded;

void clearRankings() {
    rankTable.clear();
    loaded = RankingsLoad{};
}

// A line for the sysop alone: the local screen (not the caller's) and the
// log, which a headless door also writes to standard error.
static void tellSysop(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

// The better score stays with its title; the entry then climbs past entries
// with a strictly lower score, behind any equal one that was there first.
static void keepBestScore(std::vector<RankEntry>& entries, size_t i) {
    if (entries[i].score < gameState.totalScore) {
        entries[i].score = gameState.totalScore;
        entries[i].title = gameState.playerTitle;
    }
    rankPlaceEntry(entries, i);
}

// How this run's player goes into a list read from the file.
enum class Merge { merged, tableFull, removedBySysop };

static Merge mergePlayer(FolderListing& folder, std::vector<RankEntry>& entries) {
    int i = rankFind(entries, gameState.playerName);
    if (i < 0) {
        if (loaded.playerWasInFile && hallOfFamePeriodMark(folder) == loaded.period) return Merge::removedBySysop;
        if (entries.size() >= static_cast<size_t>(rankCapacity)) return Merge::tableFull;
        entries.push_back(RankEntry{0, gameState.playerName, newPlayerTitle});
        i = static_cast<int>(entries.size()) - 1;
    }
    keepBestScore(entries, static_cast<size_t>(i));
    return Merge::merged;
}

// The rankings file cannot be read: the caller is told the game cannot go
// on, the sysop why; the file is left as it is.
[[noreturn]] static void unreadable(const RankFile& file) {
    std::string reason = rankFileReason(file);
    doorWriteLine("Sorry, the rankings cannot be read, so the game cannot go on.");
    tellSysop(reason);
    doorLogError(reason);
    exitProgram(file.error);
}

// A save that failed: the caller's score is lost, and the caller and the
// sysop are told.
[[noreturn]] static void saveFailed(const std::string& reason, int code) {
    doorWriteLine("Sorry, your score could not be saved.");
    tellSysop(reason + "; the score was not saved");
    doorLogError(reason + "; the score was not saved");
    exitProgram(code);
}

// A file with more players than the table shows says so once per load.
static void tellHowManyHeld(size_t count) {
    if (count <= static_cast<size_t>(rankCapacity)) return;
    std::string text = std::string(rankingsFileName) + " holds " + rankHoldsText(count);
    tellSysop(text);
    doorLogEvent(text);
}

void loadRankings() {
    RankFile file;
    rankFileRead(file, false);
    if (file.error != 0) unreadable(file);
    rankTable = std::move(file.entries);
    loaded.playerWasInFile = rankFind(rankTable, gameState.playerName) >= 0;
    loaded.period = hallOfFamePeriodMark();
    tellHowManyHeld(rankTable.size());
}

[[noreturn]] static void refuseNewPlayer() {
    doorLogEndsBy("rankings full");
    doorWriteLine("  Sorry, this game is too full to add more players.");
    exitProgram(0);
}

void addPlayerIfNew() {
    if (rankFind(rankTable, gameState.playerName) >= 0) return;
    if (rankTable.size() >= static_cast<size_t>(rankCapacity)) refuseNewPlayer();
    doorBatchBegin();
    writeBlankLines(1);
    doorWriteLine("Adding new player to rankings...");
    writeBlankLines(1);
    doorBatchEnd();
    rankTable.push_back(RankEntry{0, gameState.playerName, newPlayerTitle});
}

void recordBestScore() {
    int i = rankFind(rankTable, gameState.playerName);
    if (i < 0) {
        doorWriteLine("Error in rankings!!!");
        return;
    }
    keepBestScore(rankTable, static_cast<size_t>(i));
}

// A new player whose place other nodes have filled since start-up is
// refused as at start-up, and the file is left as it is.
void refreshRankings() {
    RankFile file;
    rankFileRead(file, true);
    if (file.error != 0) unreadable(file);
    FolderListing folder;
    if (mergePlayer(folder, file.entries) == Merge::tableFull) refuseNewPlayer();
    rankTable = std::move(file.entries);
}

static std::string rankRow(const RankEntry& entry) {
    std::string score = numberText(entry.score);
    if (score.size() < 9) score.insert(0, 9 - score.size(), ' ');
    std::string title = entry.title.size() < 15 ? outsideTextFit(entry.title, 15)
                                                : entry.title.substr(0, rankShownTitleWidth);
    return score + "     " + outsideTextFit(entry.name, rankShownNameWidth) + title;
}

void showRankings() {
    doorSetActivity("rankings");
    doorState.morePromptOn = true;
    // One write for the screen, or one for each of its pages (the More
    // prompt is a wait).
    doorBatchBegin();
    doorClearScreen();
    writeBlankLines(1);
    writeCentred("V A Z A D O D A D E D U     Rankings");
    writeBlankLines(1);
    doorWriteLine("    Score     Name                          Title ");
    doorWriteLine("    -----     ----                          ----- ");
    size_t shown = rankTable.size() < static_cast<size_t>(rankCapacity) ? rankTable.size() : rankCapacity;
    for (size_t i = 0; i < shown; ++i) doorWriteLine(rankRow(rankTable[i]));
    hitAnyKey();
    doorBatchEnd();
    doorState.morePromptOn = false;
}

// Other nodes save the same file: the read, the merge and the write happen
// under the lock, so no other run's result is written over, and the players
// past the table go back into the file as they were.
void saveRankings() {
    FileLock lock{};
    int error = fileLock(rankingsFileName, lock);
    if (error != 0) {
        saveFailed(std::string(rankingsFileName) + ": the lock cannot be had, " + doorLogFileError(error),
                   rankLockFailureCode(error));
    }
    // One listing of the folder (taken by the sweep) for every name the save
    // looks up, however many nodes' files the folder holds.
    FolderListing folder;
    // A node killed in the middle of its save left its temporary file.
    fileRemoveLeftovers(folder, rankingsFileName);
    RankFile file;
    rankFileRead(folder, file, true);
    Merge merge = file.error == 0 ? mergePlayer(folder, file.entries) : Merge::merged;
    std::string savedPeriod = hallOfFamePeriodMark(folder);
    int writeError = 0;
    if (file.error == 0 && merge == Merge::merged) {
        writeError = fileReplace(folder, rankingsFileName, rankFileText(file.entries));
        // Still under the lock, so a later save's bulletin is never
        // overwritten by this one's. A bulletin that cannot be written keeps
        // its old contents, and the game, whose rankings are saved, goes on.
        if (writeError == 0) {
            int shown = file.entries.size() < static_cast<size_t>(rankCapacity)
                            ? static_cast<int>(file.entries.size())
                            : rankCapacity;
            bulletinRefresh(folder, file.entries.data(), shown);
        }
    }
    fileUnlock(lock);
    if (file.error == rankErrorBadScore) unreadable(file);
    if (file.error != 0) saveFailed(rankFileReason(file), file.error);
    if (writeError != 0) {
        saveFailed(std::string(rankingsFileName) + " cannot be written: " + doorLogFileError(writeError), writeError);
    }
    // The player is in the file now: a sysop's delete before the next game's
    // save is one, in the period this save was made in.
    if (merge == Merge::merged) {
        loaded.playerWasInFile = true;
        loaded.period = savedPeriod;
    }
    if (merge == Merge::tableFull) refuseNewPlayer();
    if (merge == Merge::removedBySysop) {
        doorLogEvent(gameState.playerName + " was removed from the rankings by the sysop; the score is not put back");
    }
    rankTable = std::move(file.entries);
}

// A row as the rankings screen shows one: score in 9, 5 blanks, the name in
// 30 columns, the title.
static std::string fameRow(const RankEntry& entry) {
    std::string score = numberText(entry.score);
    if (score.size() < 9) score.insert(0, 9 - score.size(), ' ');
    return score + "     " + outsideTextFit(entry.name, rankShownNameWidth) +
           outsideTextClean(entry.title, rankShownTitleWidth);
}

void showHallOfFame() {
    std::vector<HallOfFamePeriod> periods = hallOfFameRead();
    if (periods.empty()) return;
    doorSetActivity("hall of fame");
    doorState.morePromptOn = true;
    doorBatchBegin();
    doorClearScreen();
    writeBlankLines(1);
    writeCentred("V A Z A D O D A D E D U     Hall of Fame");
    for (const HallOfFamePeriod& period : periods) {
        writeBlankLines(1);
        doorWriteLine("  Closed " + period.closedOn.substr(0, hallOfFameShownDayWidth));
        for (const RankEntry& entry : period.top) doorWriteLine(fameRow(entry));
    }
    hitAnyKey();
    doorBatchEnd();
    doorState.morePromptOn = false;
}

void writeHallOfFameIntroLine() {
    std::vector<HallOfFamePeriod> periods = hallOfFameRead();
    if (periods.empty() || periods.front().top.empty()) {
        writeBlankLines(1);
        return;
    }
    const RankEntry& winner = periods.front().top.front();
    writeCentred("Last champion: " + outsideTextClean(winner.name, rankShownNameWidth) + ", " +
                 numberText(winner.score) + " points (" + periods.front().closedOn.substr(0, hallOfFameShownDayWidth) + ")");
}
