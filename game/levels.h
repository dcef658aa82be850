// Start level, the pace of each level, the level loop with its bonus, and the
// title a final score earns.
#pragma once

#include <cstdint>

// Asks for the start level (1-30); sets totalScore to 0, level to one below
// the choice and charDelayMs to the pace that precedes it.
void chooseStartLevel();
// Plays levels from the one after gameState.level until a level's average
// rises above 3.0.
void playLevels();
// The next level and its pace: level + 1, 3 ms faster, 5 ms of relief at
// every fifth level, never below 2 ms.
void startNextLevel();
// The end of a level: its average shown, the bonus computed and, when the
// average is at most 3.0, added to totalScore. True when the level passed.
bool scoreLevel();
int32_t levelBaseBonus();
// Sets playerTitle from the score and writes the title line.
void assignTitle(int32_t score);
