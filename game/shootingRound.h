// The five rounds of a level: the target, the number line drawn at the
// level's pace, the shot and its remark.
#pragma once

#include <string>

// Plays rounds 1 to 5 of the current level, adding each round's distance to
// gameState.levelScoreSum.
void playLevelRounds();
// A uniform draw from low to high inclusive.
int randomBetween(int low, int high);
int shotDistance(int a, int b);
// x in 17 characters: sign place, d.dddddddddd, E, exponent sign, two
// exponent digits; 11 significant digits, halves rounded up.
std::string formatAverage(double x);
