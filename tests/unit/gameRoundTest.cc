/*
 * Plays whole levels of five rounds on a simulated clock and checks what the player sees and
 * scores. Each test queues the random draws and timed keys first, because playLevelRounds then
 * runs the level through without a pause for the test. Results are read afterwards from the screen
 * rows, the text sent and levelScoreSum. The table for formatAverage and a hang-up in mid-line
 * complete the set.
 */
#include "game/shootingRound.h"

#include "game/numberLines.h"
#include "gameFixture.h"

static const std::string lines[numberLineCount] = {numberLines[0], numberLines[1], numberLines[2], numberLines[3],
                                                   numberLines[4]};

// Draws 1 for the start and 1 for the target; the time -1 means that no key stops the line.
static const RoundPlan missed{1, 1, -1, 0};

// Level 1 at 42 ms a character; the rounds before the last let the line run
// out (7 each), the last follows the plan given.
class GameRound : public ::testing::Test {
protected:
    void SetUp() override {
        resetGame();
        gameState.level = 1;
        gameState.charDelayMs = 42;
    }
    // The four missed rounds bring 4 * 7 = 28 points, so a test expects 28 plus the score of its
    // own last round.
    void playWithLastRound(const RoundPlan& last) {
        planRounds({missed, missed, missed, missed, last}, secs(10));
        playLevelRounds();
    }
    // The number line's row as drawn, up to and with the "*".
    static std::string drawn() {
        // Without a "*" in the row, find gives npos, and npos + 1 wraps to 0, so the result is
        // empty.
        std::string row = screenRowText(14);
        return row.substr(0, row.find('*') + 1);
    }
};

TEST_F(GameRound, KeyAfterTheCharacterBeforeTheTargetScoresZero) {
    playWithLastRound({1, 3, afterCharacter(29, 42), 0});
    EXPECT_EQ(drawn(), lines[0].substr(0, 29) + "*");
    EXPECT_EQ(gameState.levelScoreSum, 4 * 7 + 0);
    EXPECT_EQ(columnOf(16, "You blew it to bits!!!!"), 30);
    // The heading is written before the round is scored: the average covers the four finished
    // rounds, 28 / 4 = 7.0, cut off here at 36 characters. The total is still 0, as it does not
    // yet hold this level's points.
    EXPECT_EQ(screenRowText(2).substr(0, 36), " Level: 1          Total Score:  0  ");
    EXPECT_EQ(screenRowText(3).substr(0, 36), " Round: 5          Current Avg:  7.0");
    EXPECT_EQ(screenRowText(4).substr(0, 11), " Target: 3 ");
    EXPECT_EQ(screenRowText(5).substr(0, 15), " Starting at 1 ");
    EXPECT_EQ(screenRowText(12),
              "---------+---------+---------+---------4---------+---------+---------+--------- ");
    EXPECT_EQ(columnOf(7, "Hit any key"), 36);
    EXPECT_EQ(columnOf(9, "Get ready..."), 35);
    EXPECT_EQ(columnOf(10, "Pull!"), 39);
    // Round 1 of a level shows zero.
    EXPECT_EQ(countSent(" Round: 1\r\n"), 1);
    EXPECT_EQ(countSent("Current Avg:  0.0000000000E+00\r\n"), 1);
}

TEST_F(GameRound, KeyAfterTheTargetScoresOne) {
    playWithLastRound({1, 3, afterCharacter(30, 42), 1});
    EXPECT_EQ(drawn(), lines[0].substr(0, 30) + "*");
    EXPECT_EQ(gameState.levelScoreSum, 4 * 7 + 1);
    EXPECT_EQ(columnOf(16, "What a shot!!"), 35);
}

TEST_F(GameRound, StartingAtSevenDrawsTheMirrorImage) {
    playWithLastRound({0, 3, afterCharacter(50, 42), 2});
    std::string mirrored(lines[0].rbegin(), lines[0].rend());
    EXPECT_EQ(drawn(), mirrored.substr(0, 50) + "*");
    // The line has 79 characters, so index 49 of the mirror is index 78 - 49 = 29 of the original,
    // the character that decided between 0 and 1 above.
    EXPECT_EQ(localScreen.cells[13][49].ch, '3');
    EXPECT_EQ(gameState.levelScoreSum, 4 * 7 + 1);
    EXPECT_EQ(columnOf(16, "Almost a bulls eye!!"), 31);
    EXPECT_EQ(screenRowText(5).substr(0, 15), " Starting at 7 ");
}

TEST_F(GameRound, WithoutAKeyTheWholeLineIsDrawnAndScoresSeven) {
    playWithLastRound({1, 4, -1, 5});
    EXPECT_EQ(drawn(), lines[0] + "*");
    EXPECT_EQ(localScreen.cells[13][79].ch, '*');
    EXPECT_EQ(gameState.levelScoreSum, 35);
    EXPECT_EQ(columnOf(17, "The Vurevor Ovoro is laughing at you."), 23);
}

TEST_F(GameRound, KeysBeforeTheLineStartsAreThrownAway) {
    // Only four rounds are planned, because the fifth needs more than one key. The first key
    // answers its prompt; the other two come before the line starts, and either would cut the line
    // short if it were kept.
    planRounds({missed, missed, missed, missed}, secs(10));
    int64_t lastPrompt = secs(50);
    fakeQueueRandom({1, 2, 0});
    fakeKeyAt(lastPrompt, 'k');
    fakeKeyAt(lastPrompt + ms(1000), 'e');  // during "Get ready..."
    fakeKeyAt(lastPrompt + ms(1900), 'l');  // during "Pull!"
    playLevelRounds();
    EXPECT_EQ(drawn(), lines[0] + "*");
    EXPECT_EQ(gameState.levelScoreSum, 35);
}

TEST_F(GameRound, TargetDrawsOfZeroAreDrawnAgain) {
    // In order: the start, two targets of 0 that are refused, the target 6, and the remark. These
    // must be queued before planRounds adds the draws of the later rounds.
    fakeQueueRandom({1, 0, 0, 6, 0});
    fakeKeyAt(secs(10), 'k');
    fakeKeyAt(secs(10) + lineStartAfterPrompt + afterCharacter(59, 42), 's');
    planRounds({missed, missed, missed, missed}, secs(20));
    playLevelRounds();
    EXPECT_EQ(countSent(" Target: 6\r\n"), 1);
    EXPECT_EQ(gameState.levelScoreSum, 0 + 4 * 7);
}

struct LineCase {
    int level;
    int line;
};

TEST_F(GameRound, EveryFifthLevelTakesTheNextLineInCyclesOfTwentyFive) {
    // The line is level / 5 in whole numbers, modulo 5: level 24 gives 4, level 25 gives 5 and so
    // 0 again, level 30 gives 1.
    const LineCase cases[] = {{1, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {15, 3}, {20, 4}, {24, 4}, {25, 0}, {30, 1}};
    for (const LineCase& c : cases) {
        resetGame();
        gameState.level = static_cast<int16_t>(c.level);
        gameState.charDelayMs = 2;
        planRounds({missed, missed, missed, missed, missed}, secs(10));
        playLevelRounds();
        EXPECT_EQ(drawn(), lines[c.line] + "*") << "level " << c.level;
    }
}

struct AverageCase {
    double x;
    const char* text;
};

TEST(GameFormatAverage, SeventeenCharactersElevenDigitsHalvesUp) {
    // A sign or space, 12 characters of digits with the point, and 4 of exponent make 17. Halves
    // go away from zero on both sides, and a carry may run through all digits: 999999999995
    // becomes 1.0000000000E+12.
    const AverageCase cases[] = {
        {0.0, " 0.0000000000E+00"},
        {2.4, " 2.4000000000E+00"},
        {0.2, " 2.0000000000E-01"},
        {7.0 / 3.0, " 2.3333333333E+00"},
        {1.0, " 1.0000000000E+00"},
        {7.0, " 7.0000000000E+00"},
        {-2.5, "-2.5000000000E+00"},
        {1e-5, " 1.0000000000E-05"},
        {1000.0, " 1.0000000000E+03"},
        {2.0 / 3.0, " 6.6666666667E-01"},
        // Exact halves at the twelfth digit go up, not to the even digit.
        {100000000005.0, " 1.0000000001E+11"},
        {-100000000005.0, "-1.0000000001E+11"},
        {0.00000762939453125, " 7.6293945313E-06"},  // 2 to the power -17
        {999999999995.0, " 1.0000000000E+12"},
        {100000000015.0, " 1.0000000002E+11"},
    };
    for (const AverageCase& c : cases) {
        EXPECT_EQ(formatAverage(c.x), c.text) << c.text;
        EXPECT_EQ(formatAverage(c.x).size(), 17u);
    }
}

TEST_F(GameRound, AHangUpDuringTheLineEndsTheDoorWithinASecond) {
    planRounds({missed, missed}, secs(10));
    // Round 2's line starts at 20 s + 2.02 s; the caller hangs up 1 s into it.
    int64_t hangUp = secs(20) + lineStartAfterPrompt + secs(1);
    // At 42 ms a character the 79 characters take about 3.3 s, so the caller drops in mid-line,
    // and the door has to notice before the line is finished.
    fake.hangupMicros = hangUp;
    EXPECT_EQ(exitCodeOf([] { playLevelRounds(); }), 0);
    EXPECT_LT(fake.nowMicros - hangUp, secs(1));
    EXPECT_NE(fakeScreenText().find("Carrier Dropped, returning to BBS."), std::string::npos);
}
