#include "game/rankings.h"

#include <utility>

#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "codec/screen.h"
#include "console/textUtil.h"
#include "door/doorExitCodes.h"
#include "door/doorLog.h"
#include "door/doorOutput.h"
#include "door/doorState.h"
#include "door/doorWatch.h"
#include "game/bulletin.h"
#include "game/gameFlow.h"
#include "game/hallOfFame.h"
#include "game/screenText.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"

std::vector<RankEntry> rankTable;

static const char* const newPlayerTitle = "Chump";
// How much of a bad score word the sysop is shown.
static const size_t shownWordWidth = 24;

// Whether this run's player was in the file when it was loaded, and the
// period the file belonged to then: a player missing at a save was removed
// by the sysop, unless a reset began a new period meanwhile.
static bool playerWasInFile;
static std::string loadedPeriodStart;

void clearRankings() {
    rankTable.clear();
    playerWasInFile = false;
    loadedPeriodStart.clear();
}

// The line (from 1) on which position `at` of the text lies: CR, LF and
// CR LF each end one line.
static int lineNumberAt(const std::string& text, size_t at) {
    int line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) ++line;
    }
    return line;
}

// Empty, or what is wrong with the score's word.
static std::string parseScore(const std::string& word, int32_t& score) {
    switch (wholeNumberFromText(word, score)) {
    case WholeNumberFault::none: return "";
    case WholeNumberFault::notWhole: return "is not a whole number";
    case WholeNumberFault::outOfRange: break;
    }
    return "is out of range (-2147483648 to 2147483647)";
}

static std::string shownWord(const std::string& word) {
    std::string clean = outsideTextClean(word, shownWordWidth + 1);
    return clean.size() > shownWordWidth ? clean.substr(0, shownWordWidth) + "..." : clean;
}

// Blanks and line ends before a score are skipped, so only blanks after the
// last entry make the end of the file.
static void parseRankings(const std::string& contents, RankFile& file) {
    DosTextReader reader;
    dosTextOpen(reader, contents);
    while (dosTextSkipBlanks(reader)) {
        size_t wordStart = reader.position;
        std::string word = dosTextReadWord(reader);
        int32_t score = 0;
        std::string wrong = parseScore(word, score);
        if (!wrong.empty()) {
            file.error = rankErrorBadScore;
            file.badLine = lineNumberAt(reader.data, wordStart);
            file.problem = "the score \"" + shownWord(word) + "\" " + wrong;
            return;
        }
        dosTextReadLine(reader);
        RankEntry entry{score, outsideTextClean(dosTextReadLine(reader)), ""};
        entry.title = outsideTextClean(dosTextReadLine(reader));
        file.entries.push_back(std::move(entry));
    }
}

void rankFileRead(RankFile& file, bool missingIsEmpty) { rankFileRead(FolderListing{}, file, missingIsEmpty); }

void rankFileRead(const FolderListing& folder, RankFile& file, bool missingIsEmpty) {
    file = RankFile{};
    std::string contents;
    int error = fileReadAll(folder, rankingsFileName, contents, rankingsFileMaxBytes);
    if (error == fileErrorNotFound && missingIsEmpty) return;
    if (error != 0) {
        file.error = error;
        return;
    }
    parseRankings(contents, file);
}

std::string rankFileText(const std::vector<RankEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size() * 3);
    for (const RankEntry& entry : entries) {
        lines.push_back(numberText(entry.score));
        lines.push_back(outsideTextClean(entry.name));
        lines.push_back(outsideTextClean(entry.title));
    }
    return dosTextJoin(lines);
}

std::string rankFileReason(const RankFile& file) {
    if (file.error == rankErrorBadScore) {
        return std::string(rankingsFileName) + " line " + numberText(file.badLine) + ": " + file.problem;
    }
    return std::string(rankingsFileName) + ": " + doorLogFileError(file.error);
}

void rankPlaceEntry(std::vector<RankEntry>& entries, size_t i) {
    while (i > 0 && entries[i - 1].score < entries[i].score) {
        std::swap(entries[i - 1], entries[i]);
        --i;
    }
    while (i + 1 < entries.size() && entries[i + 1].score > entries[i].score) {
        std::swap(entries[i + 1], entries[i]);
        ++i;
    }
}

int rankLockFailureCode(int lockError) {
    bool folderRefuses = lockError == fileErrorAccessDenied || lockError == fileErrorPathNotFound ||
                         lockError == fileErrorTooManyOpen;
    return folderRefuses ? lockError : exitRankingsLocked;
}

int rankFind(const std::vector<RankEntry>& entries, const std::string& name) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::string rankHoldsText(size_t count) {
    std::string text = numberText(static_cast<int32_t>(count)) + (count == 1 ? " player" : " players");
    if (count <= static_cast<size_t>(rankCapacity)) return text;
    return text + " (the rankings show the first " + numberText(rankCapacity) + "; the other " +
           numberText(static_cast<int32_t>(count - rankCapacity)) + " are kept in " + rankingsFileName +
           " as they are)";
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

static Merge mergePlayer(const FolderListing& folder, std::vector<RankEntry>& entries) {
    int i = rankFind(entries, gameState.playerName);
    if (i < 0) {
        if (playerWasInFile && hallOfFamePeriodStart(folder) == loadedPeriodStart) return Merge::removedBySysop;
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
    playerWasInFile = rankFind(rankTable, gameState.playerName) >= 0;
    loadedPeriodStart = hallOfFamePeriodStart();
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
    writeBlankLines(1);
    doorWriteLine("Adding new player to rankings...");
    writeBlankLines(1);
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
    if (mergePlayer(FolderListing{}, file.entries) == Merge::tableFull) refuseNewPlayer();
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
    // One listing of the folder for every name the save looks up, however
    // many nodes' files the folder holds.
    FolderListing folder;
    folderList(folder);
    // A node killed in the middle of its save left its temporary file.
    fileRemoveLeftovers(folder, rankingsFileName);
    RankFile file;
    rankFileRead(folder, file, true);
    Merge merge = file.error == 0 ? mergePlayer(folder, file.entries) : Merge::merged;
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
    if (merge == Merge::tableFull) refuseNewPlayer();
    if (merge == Merge::removedBySysop) {
        doorLogEvent(gameState.playerName + " was removed from the rankings by the sysop; the score is not put back");
    }
    rankTable = std::move(file.entries);
}
