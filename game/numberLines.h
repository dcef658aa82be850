// The number lines of the shooting round, the one table of them: the game
// draws them, and the tests and the bench read the caller's screen against
// them. Target k stands at position 10 * k of every line (positions from 1).
#pragma once

inline constexpr int numberLineCount = 5;
inline constexpr const char* numberLines[numberLineCount] = {
    "---------1---------2---------3---------4---------5---------6---------7---------",
    "---------I---------I---------I---------I---------I---------I---------I---------",
    "-   -    1    -    2    -    3    -    4    -    5    -    6    -    7    -   -",
    "-        1         2         3         4         5         6         7        -",
    "-        I         I         I         I         I         I         I        -",
};
// The ruler drawn above the round's line.
inline constexpr const char* numberRuler =
    "---------+---------+---------+---------4---------+---------+---------+---------";

// Every fifth level takes the next line, in cycles of 25 levels.
constexpr int numberLineOfLevel(int level) {
    int k = level / 5;
    while (k > 4) k -= 5;
    return k;
}
