/*
 * Carries out one change to RANKS.CLV: it locks the file, reads it afresh, finds the player again,
 * alters the list in memory, replaces the file, refreshes the bulletin files and unlocks. The
 * steps under the lock share one folder listing.
 */
#include "ranks/rankingsEdit.h"

#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "platform/dosFile.h"
#include "ranks/bulletin.h"
#include "ranks/rankTitle.h"

// The entry the edit is for in the file as it is now, -1 when it is gone.
static int editedEntry(const RankEdit& edit, const std::vector<RankEntry>& entries) {
    auto seen = [&edit](const RankEntry& entry) { return entry.name == edit.name && entry.score == edit.seenScore; };
    // The file may have shrunk since the sysop looked, so the place is checked against the size
    // first.
    if (edit.place < entries.size() && seen(entries[edit.place])) return static_cast<int>(edit.place);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (seen(entries[i])) return static_cast<int>(i);
    }
    // A node's save gave the player a better score meanwhile: the one
    // player of that name, when there is only one.
    int found = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].name != edit.name) continue;
        // Two players of that name leave no way to tell which was meant, so the edit ends as
        // notFound.
        if (found >= 0) return -1;
        found = static_cast<int>(i);
    }
    return found;
}

static RankEditOutcome applyTo(const RankEdit& edit, std::vector<RankEntry>& entries) {
    int i = editedEntry(edit, entries);
    if (i < 0) return RankEditOutcome::notFound;
    size_t at = static_cast<size_t>(i);
    switch (edit.kind) {
    case RankEditKind::remove:
        entries.erase(entries.begin() + i);
        break;
    case RankEditKind::rename:
        // A rename to the same name is let through; otherwise the player would be found as its own
        // rival.
        if (edit.newName != edit.name && rankFind(entries, edit.newName) >= 0) return RankEditOutcome::nameTaken;
        entries[at].name = edit.newName;
        break;
    case RankEditKind::setScore:
        entries[at].score = edit.score;
        entries[at].title = titleForScore(edit.score);
        // This comes last because it compares the new score, and the entry may no longer be at
        // this index afterwards.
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
    // Made only once the lock is held, so it cannot show the folder as it was before another
    // node's save.
    FolderListing folder;
    fileRemoveLeftovers(folder, rankingsFileName);
    RankFile file;
    // Unlike a save, an edit needs a player to work on, so a missing file is a failure here.
    rankFileRead(folder, file, false);
    RankEditOutcome outcome = RankEditOutcome::failed;
    if (file.error != 0) {
        error = file.error;
        reason = rankFileReason(file);
    } else {
        // Kept so that after a failed write the caller gets what the file still holds, not the
        // unsaved change.
        std::vector<RankEntry> asRead = file.entries;
        outcome = applyTo(edit, file.entries);
        if (outcome == RankEditOutcome::done) {
            error = fileReplace(folder, rankingsFileName, rankFileText(file.entries));
            if (error != 0) {
                outcome = RankEditOutcome::failed;
                reason = std::string(rankingsFileName) + " cannot be written: " + doorLogFileError(error);
                file.entries = asRead;
            } else {
                // With 60 players the bulletin gets the first 50, with 12 all of them.
                int shown = file.entries.size() < static_cast<size_t>(rankCapacity)
                                ? static_cast<int>(file.entries.size())
                                : rankCapacity;
                bulletinRefresh(folder, file.entries.data(), shown);
            }
        }
        // For notFound and nameTaken the list is unchanged too, as applyTo returns before altering
        // it. After a failed read the caller's list is left alone.
        entries = file.entries;
    }
    // Every path that got the lock comes through here, so a return added above would have to
    // unlock first.
    fileUnlock(lock);
    return outcome;
}
