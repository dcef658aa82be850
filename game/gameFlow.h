// The game's state and its course: from the caller's arrival through the
// introduction, the rankings and the games played, to the farewell.
#pragma once

#include <cstdint>
#include <string>

struct GameState {
    std::string playerName;   // as shown and as stored in the rankings
    int32_t totalScore;       // sum of the bonuses of the levels passed
    int16_t level;            // level being played; one below the start level before play
    int16_t charDelayMs;      // pause before each character of the number line
    int32_t levelScoreSum;    // sum of the five distances of the current level
    double levelAverage;      // levelScoreSum / 5.0
    int32_t levelBonus;
    std::string playerTitle;  // title earned by the last game's final score
};

extern GameState gameState;

// Leads the caller from the introduction to the farewell; never returns.
[[noreturn]] void runGame();
void showIntroScreens();
// The farewell screen and the end of the program with exit code 0.
[[noreturn]] void sayGoodbye();
