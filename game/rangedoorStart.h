// rangedoor's start, as main runs it and the tests run it: the answers of
// its command line, the watch commands, the local screen, the door's
// start-up and the game's settings, up to the game's first screen.
#pragma once

// Returns once the door has started for a game; a command-line answer, a
// watch command or a start-up that cannot go on ends the program instead.
void rangedoorStart();
