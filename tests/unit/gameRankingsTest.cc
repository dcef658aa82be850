/*
 * Follows the rankings from load to save: RANKS.CLV is read into rankTable, the player is added if
 * new, a finished game is recorded in memory, and only saveRankings writes the file. Saving and
 * refreshing read the file again and merge this player's game into it, so changes made by other
 * nodes survive. The player's name, score and title come from the shared gameState, which has to
 * be set before the calls that use them. Failures and a full table end the program, so those calls
 * run inside exitCodeOf, which gives the exit code to compare.
 */
#include "game/rankings.h"

#include "gameFixture.h"
#include "platform/dosFile.h"
#include "platform/fake/fakeLog.h"

// Scores fall by one from 99999, so Player n has 100000 - n and sits at index n - 1. With no ties,
// the expected place of a moved player can be worked out directly.
static std::vector<RankEntry> numberedPlayers(int count) {
    std::vector<RankEntry> entries;
    for (int i = 1; i <= count; ++i) {
        entries.push_back(RankEntry{100000 - i, "Player " + std::to_string(i), "Marksman"});
    }
    return entries;
}

// Every test begins with a reset game and Jane Doe as the player. A test that needs another player
// sets the name before start, because start looks it up.
class GameRankings : public ::testing::Test {
protected:
    void SetUp() override {
        resetGame();
        gameState.playerName = "Jane Doe";
    }
    // Start-up: the file loaded and this player added if new.
    void start(const std::string& file) {
        // The order matters: the table is emptied so that nothing is left from an earlier start,
        // and the load must come before the check for a new player, or a returning one would be
        // added twice.
        fakeSetFile("RANKS.CLV", file);
        clearRankings();
        loadRankings();
        addPlayerIfNew();
    }
    // A finished game with the given result, recorded in memory.
    void finishGame(int32_t score, const std::string& title) {
        // Changes rankTable at most, never the file. The score and title also stay in gameState,
        // where a later save can use them.
        gameState.totalScore = score;
        gameState.playerTitle = title;
        recordBestScore();
    }
    static void expectTable(const std::vector<RankEntry>& expected) {
        // A fatal assertion leaves only this helper, not the test that called it, but that is
        // enough to keep the loop from indexing past a shorter table.
        ASSERT_EQ(rankTable.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(rankTable[i].score, expected[i].score) << i;
            EXPECT_EQ(rankTable[i].name, expected[i].name) << i;
            EXPECT_EQ(rankTable[i].title, expected[i].title) << i;
        }
    }
};

// Adding a player is a change in memory only: the table has Jane with 0 while the file is still
// empty. It is the save after her game that writes her.
TEST_F(GameRankings, EmptyFileGetsTheNewPlayerAsEntryOne) {
    start("");
    expectTable({{0, "Jane Doe", "Chump"}});
    EXPECT_EQ(fake.lineOutput, " \r\nAdding new player to rankings...\r\n \r\n");
    EXPECT_EQ(fakeFile("RANKS.CLV"), "");
}

// A score ends at the first blank, so "  1234 points" reads as 1234. In the text the Ctrl-Z is a
// string literal of its own, since a hex escape takes all hex digits that follow and would swallow
// the 99.
TEST_F(GameRankings, ReadsDosTextWhateverItsLineEnds) {
    // CR LF, lone LF and lone CR line ends; blank lines before a score;
    // text after a score; blanks at the end; Ctrl-Z ends the file.
    start("  1234 points\r\nAnn Smith\r\nNovice\n\n\n-7\nBo\rChump\r\n \r\n\t\r\n\x1a" "99\r\nNot Read\r\nX\r\n");
    expectTable({{1234, "Ann Smith", "Novice"}, {-7, "Bo", "Chump"}, {0, "Jane Doe", "Chump"}});
}

// Neither case nor blanks are evened out. The load finds Jane Doe and says nothing, but the same
// name with a trailing blank counts as someone new and makes a third entry.
TEST_F(GameRankings, AReturningPlayerIsKnownByTheExactName) {
    start(rankFile({{500, "Jane Doe", "Chump"}, {400, "jane doe", "Chump"}}));
    EXPECT_EQ(rankTable.size(), 2u);
    EXPECT_EQ(fake.lineOutput, "");
    gameState.playerName = "Jane Doe ";
    addPlayerIfNew();
    EXPECT_EQ(rankTable.size(), 3u);
}

TEST_F(GameRankings, AFileOfTenThousandPlayersKeepsThemAllAndSaysSo) {
    // A merge of two boards: the table shows 50, the file keeps every one,
    // and a player far down the file is known and climbs when he plays.
    std::string big = rankFile(numberedPlayers(10000));
    // Set before start so that the player is found among the 10000. A new name would be refused,
    // as the end of this test shows.
    gameState.playerName = "Player 9000";
    fake.headless = true;
    fakeLog.standardErrorOpen = true;
    doorState.logStandardError = true;  // LOGSTDERR ON: the log on standard error too
    start(big);
    EXPECT_EQ(rankTable.size(), 10000u);
    EXPECT_EQ(fake.lineOutput, "");
    const std::string holds = "RANKS.CLV holds 10000 players (the rankings show the first 50; the other 9950 are "
                              "kept in RANKS.CLV as they are)";
    EXPECT_NE(fakeLog.standardError.find(holds), std::string::npos) << fakeLog.standardError;
    // Only the first 60 characters are looked for, so the test does not depend on how the screen
    // treats a message longer than a row.
    EXPECT_NE(fakeScreenText().find(holds.substr(0, 60)), std::string::npos);
    fake.headless = false;

    // Three keys for 50 rows: one for each of the two pauses and one for the prompt at the end.
    fakeKeyAt(secs(1), 'a');
    fakeKeyAt(secs(2), 'b');
    fakeKeyAt(secs(3), 'c');
    showRankings();
    // The blank after the number keeps "Player 50 " from also matching Player 500 or Player 5000.
    EXPECT_EQ(countSent("Player 50 "), 1);
    EXPECT_EQ(countSent("Player 51 "), 0);

    finishGame(99990, "Novice");
    saveRankings();
    // Player 9000 leaves index 8999. His 99990 equals the score of Player 10 at index 9, and a tie
    // goes below the earlier holder, so he enters at index 10.
    std::vector<RankEntry> expected = numberedPlayers(10000);
    expected.erase(expected.begin() + 8999);
    // Level with Player 10, who was there first.
    expected.insert(expected.begin() + 10, RankEntry{99990, "Player 9000", "Novice"});
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 10000 players on a
    // failure.
    EXPECT_TRUE(fakeFile("RANKS.CLV") == rankFile(expected)) << "the file of 10000 players, one moved up";

    // The limit of 50 concerns new players only: a larger file is loaded and saved whole, but
    // nobody can join it.
    gameState.playerName = "Newcomer";
    EXPECT_EQ(exitCodeOf([] { addPlayerIfNew(); }), 0);
    EXPECT_EQ(countSent("  Sorry, this game is too full to add more players.\r\n"), 1);
}

// Cleaning drops the control characters themselves and keeps the printable rest, so ESC and BEL go
// while "]0;pwn" and "[2J" remain as harmless text. The entry with 10 stays ahead of the one with
// 20, which shows that loading keeps the file's order and does not sort.
TEST_F(GameRankings, NamesFromTheFileAreCleanedAndCutToTheirColumn) {
    std::string longName(100, 'L');
    start("10\r\nEVIL\x1b]0;pwn\x07\x1b[2J\r\nNov\x1bice\r\n20\r\n" + longName + "\r\n" + std::string(60, 'T') + "\r\n");
    EXPECT_EQ(rankTable[0].name, "EVIL]0;pwn[2J");
    EXPECT_EQ(rankTable[0].title, "Novice");
    fakeKeyAt(secs(1), 'k');
    showRankings();
    EXPECT_EQ(countSent("]0;pwn"), 1);
    EXPECT_EQ(countSent("\x1b]"), 0);
    EXPECT_EQ(countSent("\x07"), 0);
    // The name keeps its 30 columns and the title stops at column 79.
    std::string row = "       20     " + std::string(30, 'L') + std::string(35, 'T');
    // The score and its gap take 14 columns and the name 30, which leaves 35 of the title's 60
    // characters before column 79.
    EXPECT_EQ(row.size(), 79u);
    EXPECT_EQ(countSent("\r\n" + row + "\r\n"), 1);
}

// The exit code and the number in the reason agree for file errors, such as 2 or 100. A score that
// cannot be read gives 106, with the line number in the reason instead.
struct LoadFailureCase {
    const char* contents;  // nullptr: no file
    int readError;
    int exitCode;
    const char* reason;    // what the sysop is told
};

TEST_F(GameRankings, LoadFailuresTellTheCallerAndTheSysopWhereAndWhat) {
    const LoadFailureCase cases[] = {
        {nullptr, 0, 2, "RANKS.CLV: file not found (error 2)"},
        {"12a\r\nAnn\r\nChump\r\n", 0, 106, "RANKS.CLV line 1: the score is not a whole number"},
        {"100\r\nAnn\r\nChump\r\nAnn again\r\nBo\r\nChump\r\n", 0, 106,
         "RANKS.CLV line 4: the score is not a whole number"},
        {"-\r\nAnn\r\nChump\r\n", 0, 106, "RANKS.CLV line 1: the score is not a whole number"},
        {"1\nA\nB\n\n\r\n2147483648\r\nAnn\r\nChump\r\n", 0, 106,
         "RANKS.CLV line 6: the score is out of range (-2147483648 to 2147483647)"},
        {"12345678901234567890\r\nAnn\r\n", 0, 106,
         "RANKS.CLV line 1: the score is out of range (-2147483648 to 2147483647)"},
        {"\x9b\xff\x01\x1b[31m\r\n", 0, 106, "RANKS.CLV line 1: the score is not a whole number"},
        {"", 100, 100, "RANKS.CLV: read error (error 100)"},
    };
    for (const LoadFailureCase& c : cases) {
        resetGame();
        fakeLogReset();
        fake.headless = true;
        fakeLog.standardErrorOpen = true;
        doorState.logStandardError = true;  // LOGSTDERR ON: the log on standard error too
        // With nullptr no file is made after the reset, so the load itself meets "file not found".
        if (c.contents != nullptr) fakeSetFile("RANKS.CLV", c.contents);
        fake.failNextRead = c.readError;
        EXPECT_EQ(exitCodeOf([] { loadRankings(); }), c.exitCode) << c.reason;
        // The caller gets the same plain sentence in every case; the file name, line and cause go
        // only to the local screen and the log.
        EXPECT_EQ(fake.lineOutput, "Sorry, the rankings cannot be read, so the game cannot go on.\r\n");
        EXPECT_NE(fakeScreenText().find(std::string(c.reason).substr(0, 60)), std::string::npos) << fakeScreenText();
        // The log is UTF-8: the PC characters of a word change form there.
        EXPECT_NE(fakeLog.standardError.find("error: " + std::string(c.reason).substr(0, 25)), std::string::npos)
            << fakeLog.standardError;
        if (c.contents != nullptr) {
            // The load must not repair or empty a file it cannot read, so the sysop can still
            // correct it.
            EXPECT_EQ(fakeFile("RANKS.CLV"), c.contents);
        }
    }
    // The lowest allowed score has no positive counterpart in 32 bits, so reading the digits first
    // as a positive int32_t and then negating would fail here.
    resetGame();
    fakeSetFile("RANKS.CLV", "-2147483648\r\nAnn\r\nChump\r\n");
    loadRankings();
    EXPECT_EQ(rankTable[0].score, INT32_MIN);
}

// The refusal ends the program inside start, with exit code 0 because a full table is not an
// error.
TEST_F(GameRankings, AFullTableRefusesANewPlayerAndWritesNothing) {
    std::string full = rankFile(numberedPlayers(50));
    EXPECT_EQ(exitCodeOf([&] { start(full); }), 0);
    EXPECT_EQ(fake.lineOutput, "  Sorry, this game is too full to add more players.\r\n");
    EXPECT_EQ(fakeFile("RANKS.CLV"), full);
}

// The limit from just below: 49 entries take Jane as the fiftieth, and John then finds the table
// full although the file still lists 49.
TEST_F(GameRankings, FortyNinePlayersTakeOneMore) {
    start(rankFile(numberedPlayers(49)));
    EXPECT_EQ(rankTable.size(), 50u);
    EXPECT_EQ(rankTable[49].name, "Jane Doe");
    gameState.playerName = "John Roe";
    EXPECT_EQ(exitCodeOf([] { addPlayerIfNew(); }), 0);
}

// Jane shares 5000 with Cy and stands below him, so a better score has both a tie to leave and
// Bo's 6000 to run into.
static const std::vector<RankEntry> ladder = {
    {7000, "Ann", "Novice"}, {6000, "Bo", "Novice"}, {5000, "Cy", "Novice"}, {5000, "Jane Doe", "Novice"},
    {3000, "Di", "Chump"}};

// A game of 4000 is under her 5000 and changes nothing, not even the title. With 6000 she passes
// Cy and stops below Bo, who had 6000 first. A second 6000 is not better, so the title "Better"
// stays.
TEST_F(GameRankings, OnlyABetterScoreIsKeptAndItClimbsPastLowerOnes) {
    start(rankFile(ladder));
    finishGame(4000, "Novice2");
    expectTable(ladder);
    finishGame(6000, "Better");
    expectTable({{7000, "Ann", "Novice"}, {6000, "Bo", "Novice"}, {6000, "Jane Doe", "Better"},
                 {5000, "Cy", "Novice"}, {3000, "Di", "Chump"}});
    finishGame(6000, "Same");
    EXPECT_EQ(rankTable[2].title, "Better");
}

// The name changes after start, so nobody adds it to the table. Recording a score looks for an
// existing entry and must not create one.
TEST_F(GameRankings, APlayerMissingFromTheTableIsReportedAndNothingChanges) {
    start(rankFile(ladder));
    gameState.playerName = "Nobody";
    fake.lineOutput.clear();
    finishGame(9000, "Novice");
    EXPECT_EQ(fake.lineOutput, "Error in rankings!!!\r\n");
    expectTable(ladder);
}

TEST_F(GameRankings, RowsArePaddedAndLongNamesShownCut) {
    std::string longName = "Bartholomew Maximilian Fitzgerald-Smythe";
    ASSERT_EQ(longName.size(), 40u);
    start(rankFile({{1234, "Jane Doe", "Novice"}, {-5, longName, "Shows Potential Extra"}}));
    fakeKeyAt(secs(1), 'k');
    showRankings();
    EXPECT_EQ(columnOf(2, "V A Z A D O D A D E D U     Rankings"), 23);
    EXPECT_EQ(screenRowText(4).substr(0, 50), "    Score     Name                          Title ");
    EXPECT_EQ(screenRowText(5).substr(0, 50), "    -----     ----                          ----- ");
    // The score is right-aligned in 9 columns and followed by 5 blanks, the name is padded to 30
    // and the title to 15: 9 + 5 + 30 + 15 = 59. The longer title in the next row is sent whole,
    // as padding only fills up and does not cut.
    std::string janeRow = "     1234     Jane Doe" + std::string(22, ' ') + "Novice" + std::string(9, ' ');
    ASSERT_EQ(janeRow.size(), 59u);
    EXPECT_EQ(countSent("\r\n" + janeRow + "\r\n"), 1);
    EXPECT_EQ(countSent("\r\n       -5     " + longName.substr(0, 30) + "Shows Potential Extra\r\n"), 1);
    EXPECT_EQ(columnOf(9, "Hit any key"), 36);
    EXPECT_FALSE(doorState.morePromptOn);

    // The cut to 30 characters belongs to the display alone. The file must keep all 40, or the
    // player would no longer be known by the exact name.
    gameState.playerName = longName;
    saveRankings();
    EXPECT_NE(fakeFile("RANKS.CLV").find("\r\n" + longName + "\r\n"), std::string::npos);
}

// The 50 rows come in groups of 18, 23 and 9. Positions in the output prove that each prompt falls
// between the right two rows, and an empty key queue proves that exactly three keys were used.
TEST_F(GameRankings, AFullTablePausesAfterItsEighteenthAndFortyFirstRows) {
    gameState.playerName = "Player 1";
    start(rankFile(numberedPlayers(50)));
    fakeKeyAt(secs(1), 'a');
    fakeKeyAt(secs(2), 'b');
    fakeKeyAt(secs(3), 'c');
    showRankings();
    const std::string& out = fake.lineOutput;
    EXPECT_EQ(countSent("<More>"), 2);
    size_t first = out.find("<More>");
    size_t second = out.find("<More>", first + 1);
    // The prompt begins on a line of its own, straight after the line end of the last row.
    EXPECT_EQ(out.substr(first - 2, 2), "\r\n");
    EXPECT_LT(out.find("Player 18 "), first);
    EXPECT_GT(out.find("Player 19 "), first);
    EXPECT_LT(out.find("Player 41 "), second);
    EXPECT_GT(out.find("Player 42 "), second);
    EXPECT_TRUE(fake.localKeys.empty());
    EXPECT_FALSE(doorState.morePromptOn);
}

TEST_F(GameRankings, SaveWritesTheTableAsDosLinesUnderTheLock) {
    start("");
    finishGame(6000, "Novice");
    saveRankings();
    EXPECT_EQ(fakeFile("RANKS.CLV"), "6000\r\nJane Doe\r\nNovice\r\n");
    EXPECT_EQ(fake.locksHeld, 0);
}

// Writing our own table back would return Bo to 5000 and drop Carl. Instead Jane alone is merged
// into the file as it is now; her 6000 goes below Carl's, which was there first, and rankTable
// takes over the result.
TEST_F(GameRankings, AnotherNodesSaveBetweenOurLoadAndSaveIsKept) {
    start(rankFile({{5000, "Bo", "Novice"}}));
    finishGame(6000, "Novice");
    // Another node saved meanwhile: Bo improved, Carl joined.
    fakeSetFile("RANKS.CLV", rankFile({{9000, "Bo", "Novice"}, {6000, "Carl", "Novice"}}));
    saveRankings();
    std::vector<RankEntry> merged = {{9000, "Bo", "Novice"}, {6000, "Carl", "Novice"}, {6000, "Jane Doe", "Novice"}};
    EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile(merged));
    expectTable(merged);
}

// Refreshing does the same merge in memory without writing. Jane's 4000 replaces the 1000 the file
// holds for her in the table, while the file still says 1000.
TEST_F(GameRankings, RefreshShowsWhatOtherNodesSavedWithThisGameMergedIn) {
    start(rankFile({{5000, "Bo", "Novice"}}));
    finishGame(4000, "Novice");
    fakeSetFile("RANKS.CLV", rankFile({{9000, "Carl", "Novice"}, {5000, "Bo", "Novice"}, {1000, "Jane Doe", "Chump"}}));
    refreshRankings();
    expectTable({{9000, "Carl", "Novice"}, {5000, "Bo", "Novice"}, {4000, "Jane Doe", "Novice"}});
    EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile({{9000, "Carl", "Novice"}, {5000, "Bo", "Novice"}, {1000, "Jane Doe", "Chump"}}));
}

// Jane fitted in when the file was empty, so her place in memory is no promise: the limit is
// checked again against the file's 50 entries, whether she saves or only refreshes. A save writes
// CR LF, so unchanged LF text means that no write took place.
TEST_F(GameRankings, ANewPlayerFindingTheFileFullAfterTheGameIsRefused) {
    // Other nodes filled the table meanwhile; LF line ends show any rewrite.
    std::string full;
    for (const RankEntry& e : numberedPlayers(50)) full += std::to_string(e.score) + "\n" + e.name + "\n" + e.title + "\n";
    for (bool atSave : {false, true}) {
        start("");
        finishGame(6000, "Novice");
        fakeSetFile("RANKS.CLV", full);
        fake.lineOutput.clear();
        EXPECT_EQ(exitCodeOf([&] { atSave ? saveRankings() : refreshRankings(); }), 0);
        EXPECT_EQ(fake.lineOutput, "  Sorry, this game is too full to add more players.\r\n");
        EXPECT_EQ(fakeFile("RANKS.CLV"), full);
    }
}

// A missing file stops a load with error 2, but a save treats it as empty. Bo is still in memory
// from the load, yet only this player's entry is written.
TEST_F(GameRankings, AFileRemovedSinceTheLoadIsWrittenAnew) {
    start(rankFile({{5000, "Bo", "Novice"}}));
    finishGame(100, "Chump");
    fake.files.clear();
    saveRankings();
    EXPECT_EQ(fakeFile("RANKS.CLV"), "100\r\nJane Doe\r\nChump\r\n");
}

struct SaveFailureCase {
    int replaceError;
    int lockError;
    int exitCode;
    const char* sysopReason;
};

// The exit code tells the stages apart only in part: a lock that meets a write error gives 33 and
// a failed write 101, but access denied gives 5 at either stage. The reason text names which one
// it was.
TEST_F(GameRankings, AFailedSaveTellsTheCallerAndTheSysopAndLeavesTheOldFile) {
    const SaveFailureCase cases[] = {
        {fileErrorAccessDenied, 0, 5, "RANKS.CLV cannot be written: access denied (error 5); the score was not saved"},
        {fileErrorWrite, 0, 101, "RANKS.CLV cannot be written: write error or disk full (error 101); the score was"},
        {0, fileErrorWrite, 33, "RANKS.CLV: the lock cannot be had, write error or disk full (error 101); the score"},
        // A read-only folder before the first save: no lock file can be made.
        {0, fileErrorAccessDenied, 5, "RANKS.CLV: the lock cannot be had, access denied (error 5); the score was not"},
    };
    std::string old = rankFile({{5000, "Bo", "Novice"}});
    for (const SaveFailureCase& c : cases) {
        resetGame();
        fakeLogReset();
        gameState.playerName = "Jane Doe";
        start(old);
        finishGame(6000, "Novice");
        fake.headless = true;
        fakeLog.standardErrorOpen = true;
        doorState.logStandardError = true;  // LOGSTDERR ON: the log on standard error too
        fakeLog.failWrites = true;  // a read-only folder takes no log either
        // Drops the greeting that start sent for a new player, so the comparison below sees the
        // failure message alone.
        fake.lineOutput.clear();
        // The faults are set just before the save, so that no step of start can use them up.
        fake.failNextReplace = c.replaceError;
        fake.failNextLock = c.lockError;
        EXPECT_EQ(exitCodeOf([] { saveRankings(); }), c.exitCode) << c.sysopReason;
        EXPECT_EQ(fake.lineOutput, "Sorry, your score could not be saved.\r\n");
        EXPECT_NE(fakeScreenText().find(std::string(c.sysopReason).substr(0, 60)), std::string::npos) << fakeScreenText();
        EXPECT_NE(fakeLog.standardError.find(std::string("error: ") + c.sysopReason), std::string::npos)
            << fakeLog.standardError;
        // The old contents must survive a failed save complete, since they hold the other players'
        // scores as well.
        EXPECT_EQ(fakeFile("RANKS.CLV"), old);
        EXPECT_EQ(fake.locksHeld, 0);
    }
    // A file that went bad since the load is reported as at the load and
    // never written over.
    fakeSetFile("RANKS.CLV", "x\r\n");
    fake.lineOutput.clear();
    EXPECT_EQ(exitCodeOf([] { saveRankings(); }), 106);
    EXPECT_EQ(fake.lineOutput, "Sorry, the rankings cannot be read, so the game cannot go on.\r\n");
    EXPECT_EQ(fakeFile("RANKS.CLV"), "x\r\n");
}

// A player who was in the file at the load and is gone at the save was removed on purpose, unlike
// one who was new at the load and is simply added. Only a reset, seen by the changed FAME.CLV,
// lifts this.
TEST_F(GameRankings, APlayerTheSysopRemovedMeanwhileIsNotPutBackButOneAResetRemovedIs) {
    start(rankFile({{5000, "Bo", "Novice"}, {4000, "Jane Doe", "Novice"}}));
    finishGame(6000, "Novice");
    // The sysop deleted Jane in the editor while she played.
    fakeSetFile("RANKS.CLV", rankFile({{5000, "Bo", "Novice"}}));
    saveRankings();
    EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile({{5000, "Bo", "Novice"}}));

    start(rankFile({{5000, "Bo", "Novice"}, {4000, "Jane Doe", "Novice"}}));
    // The 3500 does not beat her 4000, so the table keeps the old best. After the reset that best
    // no longer counts, and the save has to enter the score of this game, 3500.
    finishGame(3500, "Novice");
    // A reset began a new period meanwhile: her game counts in the new one.
    fakeSetFile("FAME.CLV", "2026-12-22\r\n");
    fakeSetFile("RANKS.CLV", "");
    saveRankings();
    EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile({{3500, "Jane Doe", "Novice"}}));
}

