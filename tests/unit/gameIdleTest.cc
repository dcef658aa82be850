// The idle limit at every kind of wait for the caller: a caller who never
// types again (a host that keeps the line open after the caller has gone) is
// warned and put out at the control file's minutes, whatever the door was
// waiting for.
#include <algorithm>
#include <cstring>

#include "door/io/doorOutput.h"
#include "door/startup/doorControlFile.h"
#include "game/levels.h"
#include "game/screenText.h"
#include "gameFixture.h"
#include "platform/fake/fakeNodeWatch.h"

namespace {

struct IdleCase {
    const char* name;
    const char* prompt;            // what the caller was sent last before the idle lines
    const char* controlFile;       // the idle words, "" for the defaults
    int64_t (*plan)();             // schedules the keys; returns the moment of the last one
    void (*wait)();
    const char* warning;           // "" when none is given
    int64_t warnAfter, endAfter;   // from the last key
    bool farewell;                 // the game's farewell follows the idle end
};

// Keys of a whole game up to the play-again question: the three intro
// screens, the rankings, start level 1, a level of five misses, its end, the
// final score and the rankings again.
int64_t planGameUpToPlayAgain() {
    int64_t at = secs(10);
    auto key = [&at](uint8_t k) {
        fakeKeyAt(at, k);
        at += promptGap;
    };
    for (char k : std::string("abck1\r")) key(static_cast<uint8_t>(k));
    at = planRounds(std::vector<RoundPlan>(5, RoundPlan{1, 1, -1, 0}), at);
    for (char k : std::string("kkk")) key(static_cast<uint8_t>(k));
    return at - promptGap;
}

int64_t noKeys() { return 0; }

int64_t aDigitAtTwentySeconds() {
    fakeKeyAt(secs(20), '1');
    return secs(20);
}

void moreThanAScreenOfLines() {
    doorState.morePromptOn = true;
    for (int i = 0; i < 30; ++i) doorWriteLine("a player");
}

const char* const threeMinutes = "Warning - you have been idle for 3 minutes.";

const IdleCase idleCases[] = {
    {"hit any key", "Hit any key\r\n", "", noKeys, hitAnyKey, threeMinutes, secs(180), secs(300), true},
    {"the start level's line", "-->", "", noKeys, chooseStartLevel, threeMinutes, secs(180), secs(300), true},
    {"the start level's line after a digit", "-->1", "", aDigitAtTwentySeconds, chooseStartLevel, threeMinutes,
     secs(180), secs(300), true},
    {"the More prompt", "<More>", "", noKeys, moreThanAScreenOfLines, threeMinutes, secs(180), secs(300), false},
    {"the play-again question", "Play again (y/n) --> ", "", planGameUpToPlayAgain, runGame, threeMinutes,
     secs(180), secs(300), true},
    {"IDLEWARN 1 and IDLEEND 2", "Hit any key\r\n", "IDLEWARN 1\r\nIDLEEND 2\r\n", noKeys, hitAnyKey,
     "Warning - you have been idle for 1 minute.", secs(60), secs(120), true},
    {"IDLEWARN 0: no warning", "-->", "IDLEWARN 0\r\nIDLEEND 1\r\n", noKeys, chooseStartLevel, "", 0, secs(60),
     true},
    {"a warning not before the end is not given", "Hit any key\r\n", "IDLEWARN 4\r\nIDLEEND 4\r\n", noKeys,
     hitAnyKey, "", 0, secs(240), true},
};

// The moment the caller was sent the byte at position at.
int64_t sentAt(size_t at) { return at < fake.lineOutputMicros.size() ? fake.lineOutputMicros[at] : -1; }

TEST(GameIdle, EveryWaitForTheCallerWarnsAndEndsAtItsLimit) {
    const std::string ending = "You have been idle for too long.  Ending program...\r\n";
    for (const IdleCase& c : idleCases) {
        SCOPED_TRACE(c.name);
        resetGame();
        doorState.userFirstName = "JANE";
        doorState.userLastName = "DOE";
        gameState.playerName = "Jane Doe";
        fakeSetFile("RANKS.CLV", "");
        if (*c.controlFile != '\0') {
            fakeSetFile("CLAYV.CTL", c.controlFile);
            doorReadControlFile("CLAYV.CTL");
        }
        int64_t lastKey = c.plan();
        EXPECT_EQ(exitCodeOf(c.wait), 0);
        EXPECT_TRUE(fake.localKeys.empty());
        size_t endAt = fake.lineOutput.find(ending);
        ASSERT_NE(endAt, std::string::npos);
        // The end with the first hundredth past the limit, counted from the
        // last key (the key wait's 20 ms pause after it included).
        EXPECT_GE(sentAt(endAt), lastKey + c.endAfter);
        EXPECT_LE(sentAt(endAt), lastKey + c.endAfter + ms(40));
        size_t warnAt = fake.lineOutput.find("Warning - you have been idle");
        std::string before = fake.lineOutput.substr(0, std::min(warnAt, endAt));
        EXPECT_EQ(before.substr(before.size() - std::min(before.size(), strlen(c.prompt))), c.prompt);
        if (*c.warning == '\0') {
            EXPECT_EQ(warnAt, std::string::npos);
        } else {
            ASSERT_NE(warnAt, std::string::npos);
            EXPECT_EQ(fake.lineOutput.substr(warnAt, ending.size() + 60).find(std::string(c.warning) + "\r\n"), 0u);
            EXPECT_EQ(fake.lineOutput.find("Warning", warnAt + 1), std::string::npos) << "warned once";
            EXPECT_GE(sentAt(warnAt), lastKey + c.warnAfter);
            EXPECT_LE(sentAt(warnAt), lastKey + c.warnAfter + ms(40));
        }
        EXPECT_EQ(fake.lineOutput.find("Thanks for playing Clayvorantis Jane Doe", endAt) != std::string::npos,
                  c.farewell);
        EXPECT_EQ(fakeWatch.ending, "idle too long");
        // Asleep between the limits, not polling.
        EXPECT_LT(fake.polls, 5000);
    }
}

// A caller (or a script) that sends F5 every 50 seconds, with STATUS OFF so
// no time limit runs: F5 gives the game no key, so it is no activity, and
// every kind of wait still ends at the idle limit, counted from its start.
TEST(GameIdle, AKeyTheGameDropsKeepsNoWaitAlive) {
    const struct {
        const char* name;
        void (*wait)();
    } waits[] = {{"hit any key", hitAnyKey}, {"the start level's line", chooseStartLevel},
                 {"the More prompt", moreThanAScreenOfLines}};
    const std::string ending = "You have been idle for too long.  Ending program...\r\n";
    for (const auto& w : waits) {
        SCOPED_TRACE(w.name);
        resetGame();
        doorState.statusLineOn = false;
        gameState.playerName = "Jane Doe";
        for (int64_t at = secs(50); at < secs(900); at += secs(50)) {
            for (char byte : std::string("\x1b[15~")) fakeLineAt(at, static_cast<uint8_t>(byte));
        }
        EXPECT_EQ(exitCodeOf(w.wait), 0);
        size_t endAt = fake.lineOutput.find(ending);
        ASSERT_NE(endAt, std::string::npos);
        EXPECT_GE(sentAt(endAt), secs(300));
        EXPECT_LE(sentAt(endAt), secs(300) + ms(40));
    }
}

struct IdleWordCase {
    const char* line;
    int16_t warn, end;  // as read; -1: the value stops start-up
};

TEST(GameIdle, TheIdleWordsAndTheirLimits) {
    const IdleWordCase cases[] = {
        {"QUIET", 3, 5},          {"IDLEWARN 10", 10, 5},  {"idleend 30", 3, 30}, {"IDLEWARN 0", 0, 5},
        {"IDLEEND 32767", 3, 32767}, {"IDLEEND 0", -1, -1}, {"IDLEEND -1", -1, -1}, {"IDLEWARN -2", -1, -1},
        {"IDLEEND 32768", -1, -1}, {"IDLEEND five", -1, -1}, {"IDLEWARN", -1, -1}, {"IDLEEND 2 3", -1, -1},
    };
    for (const IdleWordCase& c : cases) {
        SCOPED_TRACE(c.line);
        resetGame();
        fakeSetFile("CLAYV.CTL", std::string(c.line) + "\r\n");
        int code = exitCodeOf([] { doorReadControlFile("CLAYV.CTL"); });
        if (c.warn < 0) {
            EXPECT_NE(code, -1);
            EXPECT_EQ(screenRowText(2).find("Invalid Parameter, " + std::string(c.line)), 0u);
        } else {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(doorState.idleWarnMinutes, c.warn);
            EXPECT_EQ(doorState.idleEndMinutes, c.end);
        }
    }
}

}  // namespace
