#include "game/rankings.h"

#include <utility>
#include <vector>

#include "console/textUtil.h"
#include "door/doorConsole.h"
#include "door/doorLog.h"
#include "door/doorOutput.h"
#include "door/doorState.h"
#include "game/bulletin.h"
#include "game/gameFlow.h"
#include "game/screenText.h"
#include "platform/dosFile.h"
#include "platform/dosText.h"
#include "platform/exitChain.h"

RankEntry rankTable[rankCapacity];
int16_t rankCount;

static const char* const newPlayerTitle = "Chump";
static const size_t shownNameWidth = 30;

// A table read from or bound for the file; the in-memory table becomes one
// only once it is complete.
struct RankList {
    RankEntry entries[rankCapacity];
    int16_t count;
};

void clearRankings() {
    for (RankEntry& entry : rankTable) entry = RankEntry{0, "", ""};
}

// Optional sign and decimal digits, nothing else, within 32 bits.
static bool parseScore(const std::string& word, int32_t& score) {
    size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
    if (i == word.size()) return false;
    int64_t value = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        value = value * 10 + (word[i] - '0');
        if (value > 2147483648LL) return false;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return false;
    score = static_cast<int32_t>(value);
    return true;
}

// Blanks and line ends before a score are skipped, so only blanks after the
// last entry make the end of the file. Entries past the 50th are ignored.
static int parseRankings(const std::string& contents, RankEntry* entries, int16_t& count) {
    DosTextReader reader;
    dosTextOpen(reader, contents);
    count = 0;
    while (count < rankCapacity && dosTextSkipBlanks(reader)) {
        int32_t score = 0;
        if (!parseScore(dosTextReadWord(reader), score)) return rankErrorBadScore;
        dosTextReadLine(reader);
        RankEntry& entry = entries[count++];
        entry.score = score;
        entry.name = dosTextReadLine(reader);
        entry.title = dosTextReadLine(reader);
    }
    return 0;
}

// The file as it is now, a missing one taken as empty. Returns 0 or an
// error code.
static int readCurrentFile(RankList& list) {
    std::string contents;
    int error = fileReadAll(rankingsFileName, contents, rankingsFileMaxBytes);
    if (error == fileErrorNotFound) {
        list.count = 0;
        return 0;
    }
    if (error != 0) return error;
    return parseRankings(contents, list.entries, list.count);
}

static int findPlayer(const RankEntry* entries, int count) {
    for (int i = 0; i < count; ++i) {
        if (entries[i].name == gameState.playerName) return i;
    }
    return -1;
}

// The better score stays with its title; the entry then climbs past entries
// with a strictly lower score, behind any equal one that was there first.
static void keepBestScore(RankEntry* entries, int i) {
    if (entries[i].score < gameState.totalScore) {
        entries[i].score = gameState.totalScore;
        entries[i].title = gameState.playerTitle;
    }
    while (i > 0 && entries[i - 1].score < entries[i].score) {
        std::swap(entries[i - 1], entries[i]);
        --i;
    }
}

// This run's player merged into a table read from the file, by the rules the
// table keeps in memory. False when the player is new and the table is full:
// the table is then left as it is.
static bool mergePlayer(RankList& list) {
    int i = findPlayer(list.entries, list.count);
    if (i < 0) {
        if (list.count >= rankCapacity) return false;
        i = list.count++;
        list.entries[i] = RankEntry{0, gameState.playerName, newPlayerTitle};
    }
    keepBestScore(list.entries, i);
    return true;
}

static void adopt(const RankList& list) {
    clearRankings();
    for (int i = 0; i < list.count; ++i) rankTable[i] = list.entries[i];
    rankCount = list.count;
}

static std::string fileText(const RankList& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.count; ++i) {
        lines.push_back(numberText(list.entries[i].score));
        lines.push_back(list.entries[i].name);
        lines.push_back(list.entries[i].title);
    }
    return dosTextJoin(lines);
}

int readRankingsFile(RankEntry* entries, int16_t& count) {
    std::string contents;
    int error = fileReadAll(rankingsFileName, contents, rankingsFileMaxBytes);
    if (error == 0) error = parseRankings(contents, entries, count);
    return error;
}

// The rankings file failed: the door ends with the error's code, and the log
// says which.
[[noreturn]] static void rankingsFailed(int error) {
    std::string reason = error == rankErrorBadScore ? "a score is not a number (error " + numberText(error) + ")"
                                                     : doorLogFileError(error);
    doorLogError(std::string(rankingsFileName) + ": " + reason);
    exitProgram(error);
}

void loadRankings() {
    int error = readRankingsFile(rankTable, rankCount);
    if (error != 0) rankingsFailed(error);
}

[[noreturn]] static void refuseNewPlayer() {
    doorLogEndsBy("rankings full");
    doorWriteLine("  Sorry, this game is too full to add more players.");
    exitProgram(0);
}

void addPlayerIfNew() {
    if (findPlayer(rankTable, rankCount) >= 0) return;
    if (rankCount >= rankCapacity) refuseNewPlayer();
    writeBlankLines(1);
    doorWriteLine("Adding new player to rankings...");
    writeBlankLines(1);
    rankTable[rankCount++] = RankEntry{0, gameState.playerName, newPlayerTitle};
}

void recordBestScore() {
    int i = findPlayer(rankTable, rankCount);
    if (i < 0) {
        doorWriteLine("Error in rankings!!!");
        return;
    }
    keepBestScore(rankTable, i);
}

// A new player whose place other nodes have filled since start-up is
// refused as at start-up, and the file is left as it is.
void refreshRankings() {
    RankList list{};
    int error = readCurrentFile(list);
    if (error != 0) rankingsFailed(error);
    if (!mergePlayer(list)) refuseNewPlayer();
    adopt(list);
}

static std::string padRight(const std::string& text, size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

static std::string rankRow(const RankEntry& entry) {
    std::string score = numberText(entry.score);
    if (score.size() < 9) score.insert(0, 9 - score.size(), ' ');
    return score + "     " + padRight(entry.name.substr(0, shownNameWidth), shownNameWidth) +
           padRight(entry.title, 15);
}

void showRankings() {
    doorSetActivity("rankings");
    doorState.morePromptOn = true;
    doorClearScreen();
    writeBlankLines(1);
    writeCentred("V A Z A D O D A D E D U     Rankings");
    writeBlankLines(1);
    doorWriteLine("    Score     Name                          Title ");
    doorWriteLine("    -----     ----                          ----- ");
    for (int i = 0; i < rankCount; ++i) doorWriteLine(rankRow(rankTable[i]));
    hitAnyKey();
    doorState.morePromptOn = false;
}

// Other nodes save the same file: the read, the merge and the write happen
// under the lock, so no other run's result is written over.
void saveRankings() {
    FileLock lock{};
    int error = fileLock(rankingsFileName, lock);
    if (error != 0) rankingsFailed(error);
    // A node killed in the middle of its save left its temporary file.
    fileRemoveLeftovers(rankingsFileName);
    RankList list{};
    error = readCurrentFile(list);
    bool refused = error == 0 && !mergePlayer(list);
    if (error == 0 && !refused) error = fileReplace(rankingsFileName, fileText(list));
    // Still under the lock, so a later save's bulletin is never overwritten
    // by this one's. A bulletin that cannot be written keeps its old
    // contents, and the game, whose rankings are saved, goes on.
    if (error == 0 && !refused) bulletinRefresh(list.entries, list.count);
    fileUnlock(lock);
    if (error != 0) rankingsFailed(error);
    if (refused) refuseNewPlayer();
    adopt(list);
}
