/*
 * Checks how a rankings period is closed and later shown, using the platform double's files, clock
 * and injected failures. A reset takes the entries of RANKS.CLV, puts the best of them as a new
 * period at the head of FAME.CLV, then empties RANKS.CLV. Whether one is due is decided from the
 * date and the period start kept on the first line of FAME.CLV. The screens and the intro line are
 * then built from the same file. The doubles and doorState are globals, so the fixture resets them
 * before each test, and a test that repeats a scenario must put the files back itself.
 */
#include "ranks/hallOfFame.h"

#include "door/state/doorState.h"
#include "game/rankings.h"
#include "gameFixture.h"
#include "platform/dosFile.h"
#include "platform/fake/fakeLog.h"
#include "ranks/rankingsReset.h"

// Scores fall by 100 a player, from 59900 for Player 1 to 59000 for Player 10, so the list is
// already in ranking order and its rankFile text can be compared directly with what a reset
// writes.
static std::vector<RankEntry> numberedPlayers(int count) {
    std::vector<RankEntry> entries;
    for (int i = 1; i <= count; ++i) entries.push_back(RankEntry{60000 - i * 100, "Player " + std::to_string(i), "Ringer"});
    return entries;
}

class GameHallOfFame : public ::testing::Test {
protected:
    void SetUp() override {
        resetGame();
        fakeLogReset();
    }
    // The fake calendar at a moment: the date, and the time of day.
    static void setNow(int year, int month, int day, int hour, int minute) {
        // The date and the time of day sit in two doubles and must be set together. With nowMicros
        // back at zero, a test moves on from this moment just by raising nowMicros, even across
        // midnight.
        fakeLog.dayStart = LogDateTime{year, month, day, 0, 0, 0};
        fake.dayStart = TimeOfDay{hour, minute, 0, 0};
        fake.nowMicros = 0;
    }
};

// The older period has no players, so both the writer and the reader have to cope with a count of
// 0.
static const HallOfFame twoPeriods = {
    "2026-12-01",
    {{"2026-12-01", {{61000, "Ann Smith", "Ringer"}, {500, "Bo", "Chump"}}}, {"2026-11-01", {}}}};

// The first line is the start of the open period; each closed period follows as closing day, count
// and three lines a player. That first line is 12 characters with its CR LF, so substr(12)
// elsewhere leaves just the closed periods.
static const std::string twoPeriodsText =
    "2026-12-01\r\n"
    "2026-12-01\r\n2\r\n61000\r\nAnn Smith\r\nRinger\r\n500\r\nBo\r\nChump\r\n"
    "2026-11-01\r\n0\r\n";

TEST_F(GameHallOfFame, TheFileIsDosTextOfThePeriodsNewestFirst) {
    EXPECT_EQ(hallOfFameText(twoPeriods), twoPeriodsText);
    ASSERT_EQ(hallOfFameWriteFile(twoPeriods), 0);
    EXPECT_EQ(fakeFile("FAME.CLV"), twoPeriodsText);
    std::vector<HallOfFamePeriod> periods = hallOfFameRead();
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].closedOn, "2026-12-01");
    ASSERT_EQ(periods[0].top.size(), 2u);
    EXPECT_EQ(periods[0].top[0].name, "Ann Smith");
    EXPECT_EQ(periods[0].top[1].score, 500);
    EXPECT_TRUE(periods[1].top.empty());
    EXPECT_EQ(hallOfFamePeriodStart(), "2026-12-01");
    // A name's control bytes never reach the file.
    HallOfFame evil = {"2026-12-01", {{"2026-12-01", {{1, "EV\r\nIL\x1a", "T\x1b[2J"}}}}};
    // A CR LF kept inside a name would add a line and shift every record after it. Only the
    // control bytes go: the escape byte is dropped from the title while its printable "[2J" stays.
    EXPECT_EQ(hallOfFameText(evil), "2026-12-01\r\n2026-12-01\r\n1\r\n1\r\nEVIL\r\nT[2J\r\n");
}

TEST_F(GameHallOfFame, AMissingFileIsAnEmptyHallAndABadOneSaysWhere) {
    HallOfFame fame;
    std::string problem;
    // A missing file is no error, since a folder where no period was ever recorded has none.
    EXPECT_EQ(hallOfFameReadFile(fame, problem), 0);
    EXPECT_TRUE(fame.periods.empty());
    EXPECT_EQ(fame.periodStart, "");
    const struct {
        const char* contents;
        const char* problem;
    } cases[] = {
        {"2026-12-01\r\n2026-12-01\r\nten\r\n", "FAME.CLV line 3: the count of players is not a whole number from 0 to 10"},
        {"2026-12-01\r\n2026-12-01\r\n11\r\n", "FAME.CLV line 3: the count of players is not a whole number from 0 to 10"},
        {"2026-12-01\r\n2026-12-01\r\n1\r\n12a\r\nAnn\r\nChump\r\n", "FAME.CLV line 4: the score is not a whole number"},
        {"2026-12-01\r\n2026-12-01\r\n2\r\n1\r\nAnn\r\nChump\r\n", "FAME.CLV line 7: the score is not a whole number"},
    };
    for (const auto& c : cases) {
        fakeSetFile("FAME.CLV", c.contents);
        EXPECT_EQ(hallOfFameReadFile(fame, problem), rankErrorBadScore) << c.contents;
        EXPECT_EQ(problem, c.problem);
        // The plain reader has no way to report a problem, so a bad file gives it an empty list
        // instead of the periods before the fault.
        EXPECT_TRUE(hallOfFameRead().empty());
    }
}

TEST_F(GameHallOfFame, APeriodBeginsOnItsMondayOrTheFirstOfItsMonth) {
    const struct {
        LogDateTime day;
        const char* weekly;
        const char* monthly;
    } cases[] = {
        {{2026, 12, 25, 0, 0, 0}, "2026-12-21", "2026-12-01"},  // a Friday
        {{2026, 12, 28, 0, 0, 0}, "2026-12-28", "2026-12-01"},  // a Monday
        {{2027, 1, 3, 0, 0, 0}, "2026-12-28", "2027-01-01"},    // a Sunday, the week over the new year
        {{2024, 2, 29, 0, 0, 0}, "2024-02-26", "2024-02-01"},   // a leap day
        {{2000, 3, 1, 0, 0, 0}, "2000-02-28", "2000-03-01"},    // after a leap century's February
        {{1969, 12, 31, 0, 0, 0}, "1969-12-29", "1969-12-01"},  // before the days' count begins
    };
    // The Sunday case shows the two rules parting: 2027-01-03 goes back six days to Monday
    // 2026-12-28, in the old year, while its month begins on 2027-01-01.
    for (const auto& c : cases) {
        EXPECT_EQ(resetPeriodStart(resetWeekly, c.day), c.weekly) << resetDayText(c.day);
        EXPECT_EQ(resetPeriodStart(resetMonthly, c.day), c.monthly) << resetDayText(c.day);
        // With resets off the day itself comes back unchanged.
        EXPECT_EQ(resetPeriodStart(resetOff, c.day), resetDayText(c.day));
    }
}

TEST_F(GameHallOfFame, AResetMovesTheBestTenAndStartsEmptyRankings) {
    fakeSetFile("RANKS.CLV", rankFile(numberedPlayers(12)));
    fakeSetFile("FAME.CLV", twoPeriodsText);
    // Stale contents, so that the checks below prove the bulletin was rewritten by the reset.
    fakeSetFile("RANKS.ASC", "old");
    ResetOutcome outcome;
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, 0);
    // The bulletin follows: an empty table and the new winner.
    EXPECT_NE(fakeFile("RANKS.ASC").find("No one has played yet."), std::string::npos);
    EXPECT_NE(fakeFile("RANKS.ASC").find("  2026-12-25    Player 1 "), std::string::npos) << fakeFile("RANKS.ASC");
    EXPECT_TRUE(outcome.moved);
    // The outcome counts all the players cleared from the rankings, not the ten that were kept.
    EXPECT_EQ(outcome.players, 12u);
    EXPECT_EQ(fakeFile("RANKS.CLV"), "");
    std::vector<RankEntry> ten = numberedPlayers(10);
    // The new period goes in front and the older ones follow untouched; only the old period start
    // line is replaced.
    EXPECT_EQ(fakeFile("FAME.CLV"),
              "2026-12-25\r\n2026-12-25\r\n10\r\n" + rankFile(ten) + twoPeriodsText.substr(12));
    EXPECT_EQ(fake.locksHeld, 0);
}

TEST_F(GameHallOfFame, AResetThatCannotBeMadeChangesNothing) {
    std::string ranks = rankFile(numberedPlayers(3));
    fakeSetFile("RANKS.CLV", ranks);
    fakeSetFile("FAME.CLV", twoPeriodsText);
    ResetOutcome outcome;
    // The failure hits the first replace, and the reason names FAME.CLV: the hall of fame is
    // written before the rankings are emptied, so a failure here loses no scores.
    fake.failNextReplace = fileErrorAccessDenied;
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, fileErrorAccessDenied);
    EXPECT_EQ(outcome.reason, "FAME.CLV cannot be written: access denied (error 5)");
    EXPECT_EQ(fakeFile("RANKS.CLV"), ranks);
    EXPECT_EQ(fakeFile("FAME.CLV"), twoPeriodsText);
    // The double is given error 101, but a lock that cannot be had is reported as 33.
    fake.failNextLock = fileErrorWrite;
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, 33);
    // The rankings are parsed before anything is written, so an unreadable score stops the reset
    // with FAME.CLV as it was.
    fakeSetFile("RANKS.CLV", "12a\r\n");
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, rankErrorBadScore);
    EXPECT_EQ(outcome.reason, "RANKS.CLV line 1: the score is not a whole number");
    EXPECT_EQ(fakeFile("FAME.CLV"), twoPeriodsText);
}

// FAME.CLV written but RANKS.CLV not replaced: the hall of fame is put back,
// so "nothing was reset" is true and a retry closes the period once. Where
// the hall of fame cannot be put back either (the disk filled up), the
// sysop is told so, and the retry empties RANKS.CLV without a second period.
TEST_F(GameHallOfFame, AHalfResetIsPutBackOrFinishedOnceOnRetry) {
    const std::string ranks = rankFile(numberedPlayers(3));
    // The hall of fame after exactly one closing; a second closing of the same rankings would add
    // another block and fail the comparison.
    const std::string closed = "2026-12-25\r\n2026-12-25\r\n3\r\n" + ranks + twoPeriodsText.substr(12);
    fakeSetFile("RANKS.CLV", ranks);
    fakeSetFile("FAME.CLV", twoPeriodsText);
    // The error is tied to this one file and lasts until cleared, so both the write of FAME.CLV
    // and its putting back succeed.
    fake.replaceErrors["RANKS.CLV"] = fileErrorAccessDenied;
    ResetOutcome outcome;
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, fileErrorAccessDenied);
    EXPECT_FALSE(outcome.halfDone);
    EXPECT_EQ(outcome.reason, "RANKS.CLV cannot be written: access denied (error 5)");
    EXPECT_EQ(fakeFile("FAME.CLV"), twoPeriodsText);
    EXPECT_EQ(fakeFile("RANKS.CLV"), ranks);
    fake.replaceErrors.clear();
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(fakeFile("FAME.CLV"), closed);

    // The retry above finished the reset, so both files are set up again for the second scenario.
    fakeSetFile("RANKS.CLV", ranks);
    fakeSetFile("FAME.CLV", twoPeriodsText);
    // The disk fills once FAME.CLV has been written, which makes both the write of RANKS.CLV and
    // the putting back fail. Setting 0 further down lifts the limit.
    fake.replacesUntilFull = 2;
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, fileErrorWrite);
    EXPECT_TRUE(outcome.halfDone);
    EXPECT_EQ(outcome.reason,
              "RANKS.CLV cannot be written: write error or disk full (error 101); FAME.CLV holds the closed period "
              "and cannot be put back: write error or disk full (error 101)");
    EXPECT_EQ(fakeFile("FAME.CLV"), closed);
    EXPECT_EQ(fakeFile("RANKS.CLV"), ranks);
    fake.replacesUntilFull = 0;
    rankingsReset(LogDateTime{2026, 12, 25, 9, 0, 0}, "2026-12-25", false, outcome);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.players, 3u);
    // The rankings still held the three players, yet the retry leaves the hall of fame byte for
    // byte the same and just empties RANKS.CLV.
    EXPECT_EQ(fakeFile("FAME.CLV"), closed);
    EXPECT_EQ(fakeFile("RANKS.CLV"), "");
}

// A period start on a day to come (written under a clock once set wrong) is
// told in the log and replaced by the real period's, which the next period's
// first game closes as usual.
TEST_F(GameHallOfFame, APeriodStartInTheFutureIsToldAndEndsAtTheNextRealPeriod) {
    doorState.rankingsReset = resetWeekly;
    const std::string ranks = rankFile(numberedPlayers(3));
    fakeSetFile("RANKS.CLV", ranks);
    fakeSetFile("FAME.CLV", "2031-01-06\r\n");
    // A Friday; its week began on Monday 2026-12-21, the start that replaces the one in 2031. The
    // rankings stay, as no period has ended.
    setNow(2026, 12, 25, 9, 0);
    rankingsResetIfDue();
    EXPECT_EQ(fakeFile("RANKS.CLV"), ranks);
    EXPECT_EQ(fakeFile("FAME.CLV"), "2026-12-21\r\n");
    EXPECT_NE(fakeFile("CLAYV.LOG").find("FAME.CLV said the period began 2031-01-06, a day still to come (a clock "
                                         "once set wrong): the period is taken to begin 2026-12-21"),
              std::string::npos)
        << fakeFile("CLAYV.LOG");
    // The next Monday, so the corrected start is now a week old and the period closes in the usual
    // way.
    setNow(2026, 12, 28, 9, 0);
    rankingsResetIfDue();
    EXPECT_EQ(fakeFile("RANKS.CLV"), "");
    EXPECT_EQ(fakeFile("FAME.CLV"), "2026-12-28\r\n2026-12-28\r\n3\r\n" + ranks);
}

TEST_F(GameHallOfFame, TwoNodesAtTheTurnOfTheMonthMakeOneReset) {
    doorState.rankingsReset = resetMonthly;
    std::string ranks = rankFile(numberedPlayers(3));
    fakeSetFile("RANKS.CLV", ranks);
    // A folder the word has never seen: the period is only recorded.
    setNow(2026, 12, 31, 23, 58);
    // With no FAME.CLV there is no telling when the period began, so the existing scores are kept
    // and the current month's start is written.
    rankingsResetIfDue();
    EXPECT_EQ(fakeFile("FAME.CLV"), "2026-12-01\r\n");
    EXPECT_EQ(fakeFile("RANKS.CLV"), ranks);
    // Before midnight nothing happens; the first node after it resets, the
    // second, a moment later, finds the new period begun.
    fake.nowMicros = secs(60);
    rankingsResetIfDue();
    EXPECT_EQ(fakeFile("RANKS.CLV"), ranks);
    // 121 seconds after 23:58:00 is 00:00:01 on 1 January 2027. The nodes are played by two calls,
    // one second apart, on the same files.
    fake.nowMicros = secs(121);
    rankingsResetIfDue();
    fake.nowMicros = secs(122);
    rankingsResetIfDue();
    EXPECT_EQ(fakeFile("RANKS.CLV"), "");
    EXPECT_EQ(fakeFile("FAME.CLV"), "2027-01-01\r\n2027-01-01\r\n3\r\n" + ranks + "");
    // The next day's games leave the new period alone.
    fakeSetFile("RANKS.CLV", rankFile({{100, "Cy", "Chump"}}));
    // A whole day after 23:58 on 31 December is 23:58 on 1 January, still inside the period just
    // begun.
    fake.nowMicros = secs(86400);
    rankingsResetIfDue();
    EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile({{100, "Cy", "Chump"}}));
    // RESET OFF never looks.
    doorState.rankingsReset = resetOff;
    // Forty days on is 9 February 2027, when a monthly reset would be due, so it is the setting
    // alone that keeps the rankings.
    fake.nowMicros = secs(86400 * 40);
    rankingsResetIfDue();
    EXPECT_EQ(fakeFile("RANKS.CLV"), rankFile({{100, "Cy", "Chump"}}));
}

TEST_F(GameHallOfFame, AResetThatFailsAtAGamesStartTellsTheCallerAndTheSysop) {
    doorState.rankingsReset = resetWeekly;
    fakeSetFile("RANKS.CLV", rankFile(numberedPlayers(3)));
    // The week of the double's 22 December began on the 21st, later than this start, so a reset is
    // due and meets the failing write.
    fakeSetFile("FAME.CLV", "2026-12-01\r\n");
    fake.failNextReplace = fileErrorAccessDenied;
    // The file error becomes the program's exit code. The caller is sent a general apology, while
    // the file name and cause appear on the local screen.
    EXPECT_EQ(exitCodeOf([] { rankingsResetIfDue(); }), fileErrorAccessDenied);
    EXPECT_EQ(fake.lineOutput, "Sorry, the rankings cannot be read, so the game cannot go on.\r\n");
    EXPECT_NE(fakeScreenText().find("FAME.CLV cannot be written: access denied (error 5)"), std::string::npos);
    EXPECT_EQ(fakeFile("FAME.CLV"), "2026-12-01\r\n");
}

TEST_F(GameHallOfFame, TheGameShowsThePeriodsAfterTheRankingsOrItsWinnerInTheIntro) {
    // Nothing to show: no screen, no key taken.
    showHallOfFame();
    EXPECT_EQ(fake.lineOutput, "");
    fakeSetFile("FAME.CLV", twoPeriodsText);
    fakeKeyAt(secs(1), 'k');
    showHallOfFame();
    // The heading is 40 characters long, so centring it on 80 columns leaves 20 blanks and starts
    // it at column 21.
    EXPECT_EQ(columnOf(2, "V A Z A D O D A D E D U     Hall of Fame"), 21);
    EXPECT_EQ(screenRowText(4).substr(0, 20), "  Closed 2026-12-01 ");
    EXPECT_EQ(screenRowText(5).substr(0, 59), "    61000     Ann Smith                     Ringer" + std::string(9, ' '));
    // The first period's heading is on row 4 and its two players on rows 5 and 6, so the next
    // heading comes on row 8.
    EXPECT_EQ(screenRowText(8).substr(0, 19), "  Closed 2026-11-01");
    EXPECT_TRUE(fake.localKeys.empty());
    EXPECT_FALSE(doorState.morePromptOn);

    // The intro's line takes the place of a blank one.
    for (uint8_t shown : {hallOfFameOff, hallOfFameInIntro}) {
        // Each pass needs a fresh state: the output is searched from its beginning, and the reset
        // also clears the files, which are set again below.
        resetGame();
        fakeSetFile("FAME.CLV", twoPeriodsText);
        doorState.hallOfFameShown = shown;
        fakeKeyAt(secs(5), 'a');
        fakeKeyAt(secs(6), 'b');
        fakeKeyAt(secs(7), 'c');
        showIntroScreens();
        size_t welcomeEnd = fake.lineOutput.find("any key to continue");
        std::string welcome = fake.lineOutput.substr(0, welcomeEnd);
        size_t lines = 0;
        for (char ch : welcome) lines += ch == '\n';
        // Counted up to the first key prompt and the same with the champion's line on or off, so
        // the line cannot push the welcome off the screen.
        EXPECT_EQ(lines, 17u) << "the welcome screen keeps its length";
        EXPECT_EQ(welcome.find("Last champion: Ann Smith, 61000 points (2026-12-01)") != std::string::npos,
                  shown == hallOfFameInIntro);
    }

    // A hand-made closing day of 300 characters shows its first ten, so
    // every line keeps to the screen.
    resetGame();
    // The day is 10 characters plus 290 of filling; printed whole, it would run far past 80
    // columns.
    fakeSetFile("FAME.CLV", "2026-12-01\r\n2026-12-01" + std::string(290, 'x') + "\r\n1\r\n61000\r\nAnn\r\nRinger\r\n");
    fakeKeyAt(secs(1), 'k');
    showHallOfFame();
    writeHallOfFameIntroLine();
    size_t start = 0;
    // Walks the output from one CR LF to the next; start is moved past the pair before the next
    // search, so each length leaves out the line ending.
    for (size_t end = fake.lineOutput.find("\r\n"); end != std::string::npos;
         start = end + 2, end = fake.lineOutput.find("\r\n", start)) {
        EXPECT_LE(end - start, 80u) << fake.lineOutput.substr(start, end - start);
    }
    EXPECT_NE(fake.lineOutput.find("  Closed 2026-12-01\r\n"), std::string::npos);
}
