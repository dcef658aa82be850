#include "ranks/rankingsEdit.h"

#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "platform/dosFile.h"
#include "ranks/bulletin.h"
#include "ranks/rankTitle.h"

static RankEditOutcome applyTo(const RankEdit& edit, std::vector<RankEntry>& entries) {
    int i = rankFind(entries, edit.name);
    if (i < 0) return RankEditOutcome::notFound;
    size_t at = static_cast<size_t>(i);
    switch (edit.kind) {
    case RankEditKind::remove:
        entries.erase(entries.begin() + i);
        break;
    case RankEditKind::rename:
        if (edit.newName != edit.name && rankFind(entries, edit.newName) >= 0) return RankEditOutcome::nameTaken;
        entries[at].name = edit.newName;
        break;
    case RankEditKind::setScore:
        entries[at].score = edit.score;
        entries[at].title = titleForScore(edit.score);
        rankPlaceEntry(entries, at);
        break;
    }
    return RankEditOutcome::done;
}

RankEditOutcome rankingsApplyEdit(const RankEdit& edit, std::vector<RankEntry>& entries, std::string& reason,
                                  int& error) {
    error = 0;
    FileLock lock{};
    int lockError = fileLock(rankingsFileName, lock);
    if (lockError != 0) {
        error = rankLockFailureCode(lockError);
        reason = std::string(rankingsFileName) + ": the lock cannot be had, " + doorLogFileError(lockError);
        return RankEditOutcome::failed;
    }
    FolderListing folder;
    fileRemoveLeftovers(folder, rankingsFileName);
    RankFile file;
    rankFileRead(folder, file, false);
    RankEditOutcome outcome = RankEditOutcome::failed;
    if (file.error != 0) {
        error = file.error;
        reason = rankFileReason(file);
    } else {
        std::vector<RankEntry> asRead = file.entries;
        outcome = applyTo(edit, file.entries);
        if (outcome == RankEditOutcome::done) {
            error = fileReplace(folder, rankingsFileName, rankFileText(file.entries));
            if (error != 0) {
                outcome = RankEditOutcome::failed;
                reason = std::string(rankingsFileName) + " cannot be written: " + doorLogFileError(error);
                file.entries = asRead;
            } else {
                int shown = file.entries.size() < static_cast<size_t>(rankCapacity)
                                ? static_cast<int>(file.entries.size())
                                : rankCapacity;
                bulletinRefresh(folder, file.entries.data(), shown);
            }
        }
        entries = file.entries;
    }
    fileUnlock(lock);
    return outcome;
}
