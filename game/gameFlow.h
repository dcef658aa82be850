// The game's state and its course: from the caller's arrival through the
// introduction, the rankings and the games played, to the farewell.
#pragma once

#include <string>

// Leads the caller from the introduction to the farewell; never returns.
[[noreturn]] void runGame();
void showIntroScreens();
