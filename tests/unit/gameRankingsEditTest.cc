/*
 * Applies sysop edits through rankingsApplyEdit to a RANKS.CLV held by the fake platform. The call
 * works on the file as it stands at that moment, not on a list read earlier, and hands back an
 * outcome, an error number, a reason text and the resulting entries. Tests compare the file's
 * bytes with rankFile of the expected entries, so order, titles and line ends all count. Edits
 * that cannot be carried out must leave the file as it was, and the lock must be free again
 * afterwards.
 */
#include "ranks/rankingsEdit.h"

#include "gameFixture.h"
#include "platform/dosFile.h"

// Highest score first, with Bo and Cy level at 30000. The tie is what shows on which side of equal
// scores a moved entry lands.
static const std::vector<RankEntry> four = {
    {60000, "Ann", "Ringer"}, {30000, "Bo", "Good Shot"}, {30000, "Cy", "Good Shot"}, {500, "Di", "Chump"}};

// The entries in after are expected both in the file and in the returned list. For a refused edit
// they are simply the starting four.
struct EditCase {
    const char* what;
    RankEdit edit;
    RankEditOutcome outcome;
    std::vector<RankEntry> after;
};

// A refused edit is not a failure: nameTaken and notFound still come with error 0 and a filled
// list, while the file keeps its contents. Negative scores are accepted, so Bo at -5 sorts below
// Ann's or Di's positive ones like any lower score.
TEST(GameRankingsEdit, EachChangeFallsOnTheNamedPlayerInTheFileAsItIsNow) {
    const EditCase cases[] = {
        {"delete", {RankEditKind::remove, "Bo", "", 0}, RankEditOutcome::done,
         {{60000, "Ann", "Ringer"}, {30000, "Cy", "Good Shot"}, {500, "Di", "Chump"}}},
        {"rename", {RankEditKind::rename, "Cy", "Cyrus", 0}, RankEditOutcome::done,
         {{60000, "Ann", "Ringer"}, {30000, "Bo", "Good Shot"}, {30000, "Cyrus", "Good Shot"}, {500, "Di", "Chump"}}},
        {"rename onto another", {RankEditKind::rename, "Cy", "Bo", 0}, RankEditOutcome::nameTaken, four},
        {"gone meanwhile", {RankEditKind::remove, "Zed", "", 0}, RankEditOutcome::notFound, four},
        // A raised score climbs past lower ones only; the title follows it.
        {"score up", {RankEditKind::setScore, "Di", "", 30000}, RankEditOutcome::done,
         {{60000, "Ann", "Ringer"}, {30000, "Bo", "Good Shot"}, {30000, "Cy", "Good Shot"}, {30000, "Di", "Good Shot"}}},
        {"score up past", {RankEditKind::setScore, "Cy", "", 100001}, RankEditOutcome::done,
         {{100001, "Cy", "Marksman"}, {60000, "Ann", "Ringer"}, {30000, "Bo", "Good Shot"}, {500, "Di", "Chump"}}},
        // A lowered one sinks below higher ones and stays ahead of equal ones.
        {"score down", {RankEditKind::setScore, "Ann", "", 30000}, RankEditOutcome::done,
         {{30000, "Ann", "Good Shot"}, {30000, "Bo", "Good Shot"}, {30000, "Cy", "Good Shot"}, {500, "Di", "Chump"}}},
        {"score down past", {RankEditKind::setScore, "Ann", "", 100}, RankEditOutcome::done,
         {{30000, "Bo", "Good Shot"}, {30000, "Cy", "Good Shot"}, {500, "Di", "Chump"}, {100, "Ann", "Chump"}}},
        {"score below zero", {RankEditKind::setScore, "Bo", "", -5}, RankEditOutcome::done,
         {{60000, "Ann", "Ringer"}, {30000, "Cy", "Good Shot"}, {500, "Di", "Chump"}, {-5, "Bo", "Chump"}}},
    };
    for (const EditCase& c : cases) {
        resetGame();
        fakeSetFile("RANKS.CLV", rankFile(four));
        std::vector<RankEntry> entries;
        std::string reason;
        // Starts at -1, so the 0 expected below proves that the call set it, also when the edit
        // was refused.
        int error = -1;
        EXPECT_EQ(rankingsApplyEdit(c.edit, entries, reason, error), c.outcome) << c.what;
        EXPECT_EQ(error, 0) << c.what;
        EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile(c.after)) << c.what;
        // The caller's list must match what is now in the file, so that it can be shown again
        // without another load.
        EXPECT_EQ(rankFile(entries), rankFile(c.after)) << c.what;
        EXPECT_EQ(fake.locksHeld, 0);
    }
}

// Two players of one name: the change falls on the place the sysop chose,
// found again by its name and score when a save moved it meanwhile.
TEST(GameRankingsEdit, OfTwoPlayersOfOneNameTheChosenPlaceIsChanged) {
    // The two Als differ only in place and score, so a name alone cannot tell them apart. The last
    // two values of the edits below carry that choice: the zero-based place and the score seen
    // there, such as 2 and 500 for the lower Al.
    const std::vector<RankEntry> twoAls = {{60000, "Al", "Ringer"}, {30000, "Bo", "Good Shot"}, {500, "Al", "Chump"}};
    const struct {
        const char* what;
        std::vector<RankEntry> file;
        RankEdit edit;
        std::vector<RankEntry> after;
    } cases[] = {
        {"the place as seen", twoAls, {RankEditKind::remove, "Al", "", 0, 2, 500},
         {{60000, "Al", "Ringer"}, {30000, "Bo", "Good Shot"}}},
        {"the first of them", twoAls, {RankEditKind::rename, "Al", "Alan", 0, 0, 60000},
         {{60000, "Alan", "Ringer"}, {30000, "Bo", "Good Shot"}, {500, "Al", "Chump"}}},
        {"moved down by a new player", {{70000, "Eve", "Ringer"}, twoAls[0], twoAls[1], twoAls[2]},
         {RankEditKind::setScore, "Al", "", 40000, 2, 500},
         {{70000, "Eve", "Ringer"}, {60000, "Al", "Ringer"}, {40000, "Al", "Good Shot"}, {30000, "Bo", "Good Shot"}}},
    };
    // In the moved case Eve pushes everyone down one, so place 2 now holds Bo. The edit must find
    // the Al with 500 at place 3 instead; his new 40000 then passes Bo's 30000 and stops below the
    // other Al's 60000.
    for (const auto& c : cases) {
        resetGame();
        fakeSetFile("RANKS.CLV", rankFile(c.file));
        std::vector<RankEntry> entries;
        std::string reason;
        int error = -1;
        EXPECT_EQ(rankingsApplyEdit(c.edit, entries, reason, error), RankEditOutcome::done) << c.what;
        EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile(c.after)) << c.what;
    }
}

// Writing back the list the sysop saw would return Di to 500 and lose Eve. Only Bo may go; Di's
// 20000 and Eve's entry come from the newer file.
TEST(GameRankingsEdit, WhatANodeSavedSinceTheListWasShownIsKept) {
    resetGame();
    // The sysop saw four players; meanwhile a node saved a new player and a
    // better score for Di.
    fakeSetFile("RANKS.CLV", rankFile({{60000, "Ann", "Ringer"}, {30000, "Bo", "Good Shot"}, {30000, "Cy", "Good Shot"},
                                       {20000, "Di", "Shows Potential"}, {0, "Eve", "Chump"}}));
    std::vector<RankEntry> entries;
    std::string reason;
    int error = 0;
    EXPECT_EQ(rankingsApplyEdit({RankEditKind::remove, "Bo", "", 0}, entries, reason, error), RankEditOutcome::done);
    EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile({{60000, "Ann", "Ringer"}, {30000, "Cy", "Good Shot"},
                                               {20000, "Di", "Shows Potential"}, {0, "Eve", "Chump"}}));
}

// One pass fails at replacing the file, the other at taking the lock. The returned error is not
// always the number in the text: the lock that meets a write error gives 33, while its reason
// names error 101.
TEST(GameRankingsEdit, AChangeThatCannotBeSavedLeavesTheFile) {
    const struct {
        int replaceError, lockError, error;
        const char* reason;
    } cases[] = {
        {fileErrorAccessDenied, 0, 5, "RANKS.CLV cannot be written: access denied (error 5)"},
        {0, fileErrorWrite, 33, "RANKS.CLV: the lock cannot be had, write error or disk full (error 101)"},
    };
    for (const auto& c : cases) {
        resetGame();
        fakeSetFile("RANKS.CLV", rankFile(four));
        fake.failNextReplace = c.replaceError;
        fake.failNextLock = c.lockError;
        std::vector<RankEntry> entries;
        std::string reason;
        int error = 0;
        EXPECT_EQ(rankingsApplyEdit({RankEditKind::remove, "Bo", "", 0}, entries, reason, error), RankEditOutcome::failed);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile(four));
        // A failed replace happens with the lock already taken, so the failure path has to release
        // it too.
        EXPECT_EQ(fake.locksHeld, 0);
    }
    // A file whose first line is no score cannot be parsed, so there is nothing to apply the edit
    // to. The call must fail with the parse error and not replace the contents with a fresh table.
    fakeSetFile("RANKS.CLV", "x\r\n");
    std::vector<RankEntry> entries;
    std::string reason;
    int error = 0;
    EXPECT_EQ(rankingsApplyEdit({RankEditKind::remove, "Bo", "", 0}, entries, reason, error), RankEditOutcome::failed);
    EXPECT_EQ(error, rankErrorBadScore);
    EXPECT_EQ(fakeFile("RANKS.CLV"), "x\r\n");
}
