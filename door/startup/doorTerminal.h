// The sysop's terminal as the door finds it: a local start needs one large
// enough for the game, and the local screen takes no more rows than it shows.
#pragma once

#include <string>

// For a local start (the parameter that asked for it: /L, /S or a
// maintenance switch): without a terminal, or on one smaller than 80 columns
// and 24 rows, the reason goes to the log and, once the terminal is given
// back, to standard error, and the door ends with exitNoTerminal; it never
// waits for keys that cannot come.
void doorRequireLocalTerminal(const std::string& parameter);
// The rows the local screen keeps for the sysop's terminal: those it shows
// when it shows fewer than the screen has but at least 24 (the status line on
// the last of them), else the screen's own; 0 when there is no terminal.
int doorTerminalFitRows();
