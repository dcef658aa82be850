#include "game/levels.h"

#include "codec/textUtil.h"
#include "door/io/doorInput.h"
#include "door/io/doorOutput.h"
#include "door/watched/doorWatch.h"
#include "game/gameState.h"
#include "game/screenText.h"
#include "game/shootingRound.h"
#include "ranks/rankTitle.h"

static const int startDelayMs = 45;
static const int speedUpMs = 3;
static const int reliefMs = 5;
static const int floorDelayMs = 2;
static const int highestStartLevel = 30;
static const double passMark = 3.0;
static const int32_t bonusPerLevel = 1000;
static const int32_t perfectFactor = 15;

void chooseStartLevel() {
    GameState& g = gameState;
    g.totalScore = 0;
    g.level = 0;
    g.charDelayMs = startDelayMs;
    doorSetActivity("choosing the start level");
    doorBatchBegin();
    doorClearScreen();
    doorWriteLine("What level would you like to start at? (1-30)");
    doorWrite("-->");
    doorBatchEnd();
    int32_t choice = numberFromText(readLineIdleGuarded());
    while (choice < 1 || choice > highestStartLevel) {
        doorWrite("-->");
        choice = numberFromText(readLineIdleGuarded());
    }
    g.level = static_cast<int16_t>(choice - 1);
    // The pace the level-by-level rule would have reached at this level.
    int delay = startDelayMs - speedUpMs * g.level;
    if (g.level > 4) delay += reliefMs * (g.level / 5);
    if (delay < floorDelayMs) delay = floorDelayMs;
    g.charDelayMs = static_cast<int16_t>(delay);
}

void startNextLevel() {
    GameState& g = gameState;
    ++g.level;
    int delay = g.charDelayMs - speedUpMs;
    if (g.level % 5 == 0) delay += reliefMs;
    if (delay < floorDelayMs) delay = floorDelayMs;
    g.charDelayMs = static_cast<int16_t>(delay);
}

int32_t levelBaseBonus() { return static_cast<int32_t>(gameState.level) * bonusPerLevel; }

// The bonus is the base divided by the average in double arithmetic, the
// fraction dropped. Where 5000 * level / sum is a whole number the quotient
// mostly gives it exactly, but for some levels it lands just below and the
// bonus is one less (level 33 with a sum of 11 gives 14999, not 15000).
bool scoreLevel() {
    GameState& g = gameState;
    g.levelAverage = g.levelScoreSum / 5.0;
    doorWriteLine("Your average was " + formatAverage(g.levelAverage));
    if (g.levelAverage != 0) {
        g.levelBonus = static_cast<int32_t>(static_cast<double>(levelBaseBonus()) / g.levelAverage);
    } else {
        writeCentred("BONUS!!!!");
        g.levelBonus = levelBaseBonus() * perfectFactor;
    }
    bool passed = g.levelAverage <= passMark;
    if (passed) g.totalScore += g.levelBonus;
    return passed;
}

void playLevels() {
    bool passed = true;
    while (passed) {
        startNextLevel();
        gameState.levelScoreSum = 0;
        playLevelRounds();
        passed = scoreLevel();
        hitAnyKey();
    }
}

void assignTitle(int32_t score) {
    const char* title = titleForScore(score);
    gameState.playerTitle = title;
    writeBlankLines(1);
    doorWriteLine(std::string("Your title: ") + title);
}
