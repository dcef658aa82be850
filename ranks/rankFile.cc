#include "ranks/rankFile.h"

#include <utility>

#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "console/textUtil.h"
#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "platform/dosFile.h"

// How much of a bad score word the sysop is shown.
static const size_t shownWordWidth = 24;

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

void rankFileRead(RankFile& file, bool missingIsEmpty) {
    FolderListing alone;
    rankFileRead(alone, file, missingIsEmpty);
}

void rankFileRead(FolderListing& folder, RankFile& file, bool missingIsEmpty) {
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
