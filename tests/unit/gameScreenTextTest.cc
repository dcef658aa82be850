#include "game/screenText.h"

#include "door/io/doorOutput.h"
#include "gameFixture.h"

class GameScreenText : public ::testing::Test {
protected:
    void SetUp() override { resetGame(); }
};

TEST_F(GameScreenText, BlankLinesEachHoldOneSpace) {
    writeBlankLines(3);
    EXPECT_EQ(fake.lineOutput, " \r\n \r\n \r\n");
    EXPECT_EQ(screenWhereY(), 4);
    writeBlankLines(0);
    writeBlankLines(-2);
    EXPECT_EQ(fake.lineOutput, " \r\n \r\n \r\n");
}

struct CentredCase {
    size_t length;
    int column;  // where the text starts
};

TEST_F(GameScreenText, CentresInEightyColumnsUpToSeventyEightCharacters) {
    const CentredCase cases[] = {{11, 36}, {12, 35}, {1, 41}, {78, 2}, {79, 1}, {80, 1}};
    for (const CentredCase& c : cases) {
        resetGame();
        std::string text(c.length, 'x');
        writeCentred(text);
        EXPECT_EQ(columnOf(1, text), c.column) << c.length;
        EXPECT_EQ(fake.lineOutput, std::string(c.column - 1, ' ') + text + "\r\n") << c.length;
    }
    resetGame();
    writeCentred("");
    EXPECT_EQ(fake.lineOutput, std::string(40, ' ') + "\r\n");
}

TEST_F(GameScreenText, HundredthsOfTheDay) {
    fake.dayStart = TimeOfDay{13, 25, 7, 42};
    EXPECT_EQ(clockHundredths(), 13 * 360000 + 25 * 6000 + 7 * 100 + 42);
    fake.nowMicros = ms(1505);
    EXPECT_EQ(clockHundredths(), 13 * 360000 + 25 * 6000 + 7 * 100 + 42 + 150);
}

TEST_F(GameScreenText, KeysWaitingBeforeTheWaitAreThrownAway) {
    fakeType("ab");
    fakeKeyAt(secs(2), 'c');
    EXPECT_EQ(waitKeyIdleGuarded(), 'c');
    EXPECT_TRUE(fake.localKeys.empty());
}

TEST_F(GameScreenText, HitAnyKeyStandsCentredBetweenBlankLines) {
    doorGotoXY(1, 6);
    fakeKeyAt(secs(1), 'q');
    hitAnyKey();
    EXPECT_EQ(screenRowText(6).substr(0, 2), "  ");
    EXPECT_EQ(columnOf(7, "Hit any key"), 36);
    EXPECT_EQ(screenWhereY(), 9);
    EXPECT_EQ(fake.lineOutput, "\x1b[6;1f \r\n" + std::string(35, ' ') + "Hit any key\r\n \r\n");
}

// The idle limits, for a wait begun at noon and one begun two minutes before
// midnight, which must count on across it.
class GameIdleWait : public ::testing::TestWithParam<TimeOfDay> {
protected:
    void SetUp() override {
        resetGame();
        fake.dayStart = GetParam();
        gameState.playerName = "Jane Doe";
    }
};

static const std::string idleWarning = "Warning - you have been idle for 3 minutes.\r\n";

TEST_P(GameIdleWait, NoWarningUpToThreeMinutes) {
    fakeKeyAt(secs(180), 'k');
    EXPECT_EQ(waitKeyIdleGuarded(), 'k');
    EXPECT_EQ(countSent("Warning"), 0);
}

TEST_P(GameIdleWait, WarnsOnceAfterThreeMinutesAndStillTakesAKey) {
    fakeKeyAt(secs(240), 'k');
    EXPECT_EQ(waitKeyIdleGuarded(), 'k');
    EXPECT_EQ(fake.lineOutput, idleWarning);
    // Sleeping, not spinning: one wait to the warning, one to the key, and
    // the key wait's pause.
    EXPECT_LE(fake.waits, 4);
    EXPECT_LE(fake.wakeUps, 5);
}

TEST_P(GameIdleWait, EndsTheProgramAfterFiveMinutes) {
    EXPECT_EQ(exitCodeOf([] { waitKeyIdleGuarded(); }), 0);
    EXPECT_EQ(fake.nowMicros, secs(300) + ms(10));
    std::string ending = "You have been idle for too long.  Ending program...\r\n";
    EXPECT_EQ(fake.lineOutput.find(idleWarning + ending + "\f"), 0u);
    EXPECT_EQ(countSent("Thanks for playing Clayvorantis Jane Doe\r\n"), 1);
    EXPECT_LE(fake.waits, 4);
    EXPECT_LE(fake.wakeUps, 8);
}

INSTANTIATE_TEST_SUITE_P(GameStartTimes, GameIdleWait,
                         ::testing::Values(TimeOfDay{12, 0, 0, 0}, TimeOfDay{23, 58, 0, 0}),
                         [](const ::testing::TestParamInfo<TimeOfDay>& info) {
                             return info.param.hour == 12 ? std::string("Noon") : std::string("BeforeMidnight");
                         });

// The time limit is checked at every wait for a key, "Hit any key" (the
// play-again question waits the same way) included: a 3-minute caller left
// there ends at 2 minutes for time, not at 5 for idleness.
TEST_F(GameScreenText, TheTimeLimitEndsTheDoorAtHitAnyKey) {
    doorState.statusLineOn = true;
    doorState.timeCheckOn = true;
    doorState.timeLimitMargin = 2;
    doorState.timeLimitMinutes = 3;
    EXPECT_EQ(exitCodeOf([] { hitAnyKey(); }), 0);
    EXPECT_GE(fake.nowMicros, secs(120));
    EXPECT_LE(fake.nowMicros, secs(121));
    EXPECT_NE(fake.lineOutput.find("(*** Time limit exceeded ***)"), std::string::npos);
    EXPECT_EQ(countSent("idle"), 0);
}
