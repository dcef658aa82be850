/*
 * Reads RANKS.CLV into a RankFile, gives the file's text back from entries, and holds the
 * ordering, lookup and wording rules of the rankings. A read reports its outcome in the RankFile's
 * error field, which rankFileReason turns into a line for the sysop.
 */
#include "ranks/rankFile.h"

#include <utility>

#include "codec/rankText.h"
#include "codec/textUtil.h"
#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "platform/dosFile.h"

void rankFileRead(RankFile& file, bool missingIsEmpty) {
    FolderListing alone;
    rankFileRead(alone, file, missingIsEmpty);
}

void rankFileRead(FolderListing& folder, RankFile& file, bool missingIsEmpty) {
    // The reset also clears the error, so the early return for a missing file means success with
    // no entries.
    file = RankFile{};
    std::string contents;
    int error = fileReadAll(folder, rankingsFileName, contents, rankingsFileMaxBytes);
    if (error == fileErrorNotFound && missingIsEmpty) return;
    if (error != 0) {
        file.error = error;
        return;
    }
    RankTextFault fault;
    if (!rankTextParse(contents, file.entries, fault)) {
        // The line and problem are filled in for this error alone, and rankFileReason uses them
        // only then.
        file.error = rankErrorBadScore;
        file.badLine = fault.line;
        file.problem = fault.problem;
    }
}

std::string rankFileText(const std::vector<RankEntry>& entries) { return rankTextOf(entries); }

std::string rankFileReason(const RankFile& file) {
    if (file.error == rankErrorBadScore) {
        return std::string(rankingsFileName) + " line " + numberText(file.badLine) + ": " + file.problem;
    }
    return std::string(rankingsFileName) + ": " + doorLogFileError(file.error);
}

void rankPlaceEntry(std::vector<RankEntry>& entries, size_t i) {
    // Both loops stop at the first neighbour that does not give way, so the other entries must
    // already be in order. In 900, 500, 400 with the last raised to 500, the strict comparison
    // leaves it third; raised to 600 it swaps once and is second.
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
    // The match is exact, case included; of two equal names the first is found.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::string rankHoldsText(size_t count) {
    std::string text = numberText(static_cast<int32_t>(count)) + (count == 1 ? " player" : " players");
    // Returning here up to the capacity also keeps the unsigned subtraction below from wrapping.
    if (count <= static_cast<size_t>(rankCapacity)) return text;
    return text + " (the rankings show the first " + numberText(rankCapacity) + "; the other " +
           numberText(static_cast<int32_t>(count - rankCapacity)) + " are kept in " + rankingsFileName +
           " as they are)";
}
