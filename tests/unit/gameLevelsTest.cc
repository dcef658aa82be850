/*
 * Plays the start-level question, the pace of later levels, the scoring of a level and the titles
 * on the fake platform, and checks gameState and the text sent. chooseStartLevel leaves
 * gameState.level one below the level taken; startNextLevel then counts up to it and sets
 * charDelayMs. scoreLevel works from level and levelScoreSum, and adds levelBonus to totalScore if
 * the level is passed. State and sent text are shared, so the loops over cases call resetGame
 * first.
 */
#include "game/levels.h"

#include "gameFixture.h"

class GameLevels : public ::testing::Test {
protected:
    void SetUp() override { resetGame(); }
};

struct AnswerCase {
    const char* answer;
    int level;  // the start level taken, 0 when refused
};

// A blank or a plus sign before the number is accepted, and so is $ for hexadecimal ($A is 10),
// but a blank after the number is not.
TEST_F(GameLevels, StartLevelAnswersOutsideOneToThirtyAreRefused) {
    const AnswerCase cases[] = {{"0", 0},  {"31", 0}, {"abc", 0}, {"", 0},   {"5 ", 0},  {"-3", 0},
                                {" 5", 5}, {"+5", 5}, {"1", 1},   {"30", 30}, {"$A", 10}};
    for (const AnswerCase& c : cases) {
        resetGame();
        gameState.totalScore = 999;
        // A refused answer is followed by the fallback 7.
        fakeType(std::string(c.answer) + "\r7\r");
        chooseStartLevel();
        int taken = c.level != 0 ? c.level : 7;
        EXPECT_EQ(gameState.level, taken - 1) << '"' << c.answer << '"';
        // A refusal asks again, so the prompt is sent a second time before the 7 is read.
        EXPECT_EQ(countSent("-->"), c.level != 0 ? 1 : 2) << '"' << c.answer << '"';
        EXPECT_EQ(gameState.totalScore, 0);
    }
    // This looks at the output of the last case alone, since each pass begins with a reset.
    EXPECT_EQ(fake.lineOutput.find("\f\x1b[2J\x1b[HWhat level would you like to start at? (1-30)\r\n-->"), 0u);
}

// Milliseconds per character at levels 1 to 35.
static const int paceByLevel[35] = {42, 39, 36, 33, 35, 32, 29, 26, 23, 25, 22, 19, 16, 13, 15, 12, 9, 6,
                                    3,  5,  2,  2,  2,  2,  4,  2,  2,  2,  2,  4,  2,  2,  2,  2,  4};

TEST_F(GameLevels, ThePaceDependsOnTheLevelAloneWhateverTheStart) {
    for (int start = 1; start <= 30; ++start) {
        resetGame();
        fakeType(std::to_string(start) + "\r");
        chooseStartLevel();
        // The first startNextLevel lands on the start level itself. From start 30 the loop still
        // runs to 35, past the highest level a caller can choose.
        for (int level = start; level <= 35; ++level) {
            startNextLevel();
            ASSERT_EQ(gameState.level, level);
            EXPECT_EQ(gameState.charDelayMs, paceByLevel[level - 1]) << "start " << start << " level " << level;
        }
    }
}

struct BonusCase {
    int level;
    int sum;
    int32_t bonus;
    bool passes;
};

// The base is 1000 times the level and the average is the sum over five rounds: level 10 with sum
// 12 gives 10000 / 2.4 = 4166, the fraction dropped. Sum 15 (average 3) passes and sum 16 (3.2)
// does not. A sum of 0 cannot be divided by and gives 15000 at level 1.
TEST_F(GameLevels, BonusIsTheBaseDividedByTheAverage) {
    const BonusCase cases[] = {
        {1, 5, 1000, true},   {10, 12, 4166, true}, {1, 15, 333, true},   {1, 16, 312, false},
        {1, 0, 15000, true},  {40, 5, 40000, true}, {3, 5, 3000, true},   {7, 35, 1000, false},
        {2, 2, 5000, true},   {12, 3, 20000, true},
        // A whole quotient where double arithmetic lands just below it.
        {33, 11, 14999, true},
    };
    for (const BonusCase& c : cases) {
        resetGame();
        gameState.level = static_cast<int16_t>(c.level);
        gameState.levelScoreSum = c.sum;
        gameState.totalScore = 100;
        EXPECT_EQ(scoreLevel(), c.passes) << c.level << "/" << c.sum;
        EXPECT_EQ(gameState.levelBonus, c.bonus) << c.level << "/" << c.sum;
        // A failed level still has its bonus worked out in levelBonus, but the total stays at 100.
        EXPECT_EQ(gameState.totalScore, c.passes ? 100 + c.bonus : 100) << c.level << "/" << c.sum;
        EXPECT_EQ(countSent("BONUS!!!!"), c.sum == 0 ? 1 : 0);
    }
}

TEST_F(GameLevels, AverageLineAndTheBonusOfAPerfectLevel) {
    gameState.level = 1;
    gameState.levelScoreSum = 5;
    scoreLevel();
    EXPECT_EQ(fake.lineOutput, "Your average was  1.0000000000E+00\r\n");
    resetGame();
    gameState.level = 1;
    gameState.levelScoreSum = 0;
    scoreLevel();
    EXPECT_EQ(screenRowText(1).substr(0, 35), "Your average was  0.0000000000E+00 ");
    EXPECT_EQ(columnOf(2, "BONUS!!!!"), 37);
}

struct TitleCase {
    int32_t score;
    const char* title;
};

// A score equal to a threshold stays with the lower title: 200000 is still Marksman, 200001 is
// Clayvorantis.
TEST_F(GameLevels, TitleNeedsAScoreAboveItsThreshold) {
    const TitleCase cases[] = {{200001, "Clayvorantis"}, {200000, "Marksman"}, {100001, "Marksman"},
                               {100000, "Ringer"},       {50001, "Ringer"},    {25001, "Good Shot"},
                               {10001, "Shows Potential"}, {10000, "Novice"}, {3001, "Novice"},
                               {3000, "Chump"},          {0, "Chump"},         {-5, "Chump"}};
    for (const TitleCase& c : cases) {
        resetGame();
        assignTitle(c.score);
        EXPECT_EQ(gameState.playerTitle, c.title) << c.score;
        EXPECT_EQ(fake.lineOutput, std::string(" \r\nYour title: ") + c.title + "\r\n") << c.score;
    }
}
