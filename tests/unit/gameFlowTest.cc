#include "codec/textUtil.h"
#include "door/io/doorOutput.h"
#include "door/startup/doorStartup.h"
#include "game/gameFlow.h"
#include "game/rangedoorStart.h"
#include "game/screenText.h"
#include "gameFixture.h"
#include "platform/fake/fakeNodeWatch.h"

#include <algorithm>


struct NameCase {
    const char* given;
    const char* shown;
};

TEST(GameCapitaliseName, FirstLetterOfEachWordUpAndTheRestDown) {
    const NameCase cases[] = {{"JOHN Q PUBLIC", "John Q Public"},
                              {"mary-ann o'neil", "Mary-ann O'neil"},
                              {"McDONALD", "Mcdonald"},
                              {"JANE ", "Jane "},
                              {"", ""},
                              {" x  yZ", " X  Yz"},
                              {"\x8e\x41", "\x8e" "a"}};
    for (const NameCase& c : cases) EXPECT_EQ(capitaliseName(c.given), c.shown) << c.given;
}

class GameFlow : public ::testing::Test {
protected:
    void SetUp() override { resetGame(); }
};

TEST_F(GameFlow, FarewellCentresTheNameAndEndsTheProgram) {
    gameState.playerName = "Jane ";
    EXPECT_EQ(exitCodeOf([] { sayGoodbye(); }), 0);
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(screenRowText(row).substr(0, 2), "  ");
    EXPECT_EQ(columnOf(6, "Thanks for playing Clayvorantis Jane "), 23);
    EXPECT_EQ(fake.lineOutput, "\f\x1b[2J\x1b[H \r\n \r\n \r\n \r\n \r\n" + std::string(22, ' ') +
                                   "Thanks for playing Clayvorantis Jane \r\n \r\n \r\n");
}

TEST_F(GameFlow, ThreeIntroductionScreensEachEndedByAKey) {
    fakeKeyAt(secs(10), 'a');
    fakeKeyAt(secs(20), 'b');
    fakeKeyAt(secs(30), 'c');
    showIntroScreens();
    EXPECT_TRUE(fake.localKeys.empty());
    EXPECT_EQ(countSent("\f"), 3);
    EXPECT_EQ(countSent("any key to continue\r\n"), 3);
    const std::string& out = fake.lineOutput;
    // A pause of a second stands between the second and third lines of the
    // welcome, before the caller is asked for any key.
    size_t secondLine = out.find("where you can try to be a");
    size_t thirdLine = out.find("V A Z A D O D A D E D U");
    size_t secondLineEnd = out.find('\n', secondLine);
    ASSERT_LT(secondLineEnd, thirdLine);
    ASSERT_NE(thirdLine, std::string::npos);
    int64_t thirdSent = fake.lineOutputMicros[thirdLine];
    EXPECT_GE(thirdSent - fake.lineOutputMicros[secondLineEnd], secs(1));
    EXPECT_LT(thirdSent, secs(10));
    EXPECT_EQ(countSent("\r\n  If your average remains below 3.0, you will advance to the next round \r\n"), 1);
    EXPECT_EQ(countSent(" \r\n  where the line comes out faster. \r\n \r\n \r\n"
                        "  After every 5 levels, the number line gets a little harder.\r\n"),
              1);
    // The last screen stays: the table of titles.
    EXPECT_EQ(columnOf(2, "           The scoring goes as follows: "), 1);
    EXPECT_EQ(columnOf(6, "             >  200000     Clayvorantis "), 1);
    EXPECT_EQ(columnOf(7, "                100000     Marksman "), 1);
    EXPECT_EQ(columnOf(11, "                  3000     Novice "), 1);
    EXPECT_EQ(columnOf(12, "              <   3000     Chump  "), 1);
    EXPECT_EQ(columnOf(14, "any key to continue"), 32);
}

// The key script of a whole game: every wait is answered by a key well after
// it began, ten seconds apart.
struct KeyScript {
    int64_t next;
    void key(uint8_t k) {
        fakeKeyAt(next, k);
        next += promptGap;
    }
    void keys(const std::string& ks) {
        for (unsigned char k : ks) key(k);
    }
    // Five rounds that hit target 1 as it comes out at the given pace, or
    // five misses.
    void level(bool hits, int delayMs) {
        RoundPlan round{1, 1, hits ? afterCharacter(9, delayMs) : -1, 0};
        next = planRounds({round, round, round, round, round}, next);
    }
};

TEST(GameEndToEnd, ALocalGameFromStartToFarewell) {
    fakeReset();
    doorState = DoorState{};
    gameState = GameState{};
    fake.args = {"/S"};
    fakeSetFile("CLAYV.CTL", "BBSTYPE RBBS\r\n");
    fakeSetFile("RANKS.CLV", "20000\r\nAnn Smith\r\nGood Shot\r\n1000\r\nBo\r\nChump\r\n");

    KeyScript script{secs(10)};
    script.keys("abc");   // introduction
    script.key('k');      // rankings
    script.keys("1\r");   // start level
    script.level(true, 42);
    script.key('k');      // end of level 1: 15000
    script.level(false, 39);
    script.key('k');      // end of level 2: over
    script.key('k');      // final score
    script.key('k');      // rankings
    script.keys("x3\ry");
    script.keys("1\r");
    script.level(false, 42);
    script.keys("kkk");   // end of level, final score, rankings
    script.key('n');

    // As main runs it.
    int code = exitCodeOf([] {
        rangedoorStart();
        runGame();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fake.localKeys.empty());
    EXPECT_TRUE(fake.randomDraws.empty());
    EXPECT_EQ(gameState.playerName, "Orvel Varne");
    // The second game scored nothing; the first one's best is kept.
    EXPECT_EQ(gameState.totalScore, 0);
    EXPECT_EQ(fakeFile("RANKS.CLV"),
              "20000\r\nAnn Smith\r\nGood Shot\r\n15000\r\nOrvel Varne\r\nShows Potential\r\n1000\r\nBo\r\nChump\r\n");
    EXPECT_EQ(columnOf(6, "Thanks for playing Clayvorantis Orvel Varne"), 20);
    EXPECT_EQ(fake.locksHeld, 0);
    // What the sysop's console was told the game was doing, in order: from
    // the start, before the game has named anything, to the farewell.
    const std::vector<std::string> doing = {
        "", "intro", "rankings", "choosing the start level", "level 1, round 1", "level 1, round 2",
        "level 1, round 3", "level 1, round 4", "level 1, round 5", "level 2, round 1"};
    ASSERT_GE(fakeWatch.activities.size(), doing.size() + 3);
    EXPECT_TRUE(std::equal(doing.begin(), doing.end(), fakeWatch.activities.begin()));
    const std::vector<std::string> last(fakeWatch.activities.end() - 4, fakeWatch.activities.end());
    EXPECT_EQ(last, (std::vector<std::string>{"level 1, round 5", "rankings", "play again?", "farewell"}));
    EXPECT_EQ(fakeWatch.ending, "farewell");
}

TEST(GameEndToEnd, TheFirstGameOfAMonthResetsAndTheHallOfFameFollowsTheRankings) {
    fakeReset();
    doorState = DoorState{};
    gameState = GameState{};
    fake.args = {"/S"};
    fakeSetFile("CLAYV.CTL", "BBSTYPE RBBS\r\nRESET MONTHLY\r\nHALLOFFAME RANKINGS\r\n");
    fakeSetFile("RANKS.CLV", "20000\r\nAnn Smith\r\nGood Shot\r\n1000\r\nBo\r\nChump\r\n");
    // November's period is still open on the test double's 22 December.
    fakeSetFile("FAME.CLV", "2026-11-01\r\n");
    fake.captureScreens = true;

    KeyScript script{secs(10)};
    script.keys("abc");   // introduction
    script.key('k');      // rankings
    script.key('h');      // hall of fame
    script.keys("1\r");   // start level
    script.level(false, 42);
    script.keys("kkk");   // end of level, final score, rankings
    script.key('h');      // hall of fame
    script.key('n');

    int code = exitCodeOf([] {
        doorInit("CLAYV.CTL");
        doorState.morePromptOn = false;
        runGame();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fake.localKeys.empty());
    EXPECT_EQ(fakeFile("FAME.CLV"),
              "2026-12-01\r\n2026-12-22\r\n2\r\n20000\r\nAnn Smith\r\nGood Shot\r\n1000\r\nBo\r\nChump\r\n");
    EXPECT_EQ(fakeFile("RANKS.CLV"), "0\r\nOrvel Varne\r\nChump\r\n");
    EXPECT_EQ(std::count(fakeWatch.activities.begin(), fakeWatch.activities.end(), "hall of fame"), 2);
    int shown = 0;
    for (const std::string& screen : fake.screensAtKeyReads) shown += screen.find("  Closed 2026-12-22 ") != std::string::npos;
    EXPECT_GE(shown, 2) << "a key read or more while each of the two screens waited";
}
