// The game's state: the player, the score and the level being played.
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
