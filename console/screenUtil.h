// Utilities for the sysop's local text screen: save and restore of the
// 80 x 25 screen, the cursor's visibility, and the switch between 43-line
// and 25-line text.
#pragma once

void hideCursor();
void showCursor();
// Keeps the top 25 rows' characters and colours and the cursor position
// (relative to the current window) in the single save area; a second save
// overwrites the first.
void saveLocalScreen();
void restoreLocalScreen();
// The screen to 43 rows. The sysop's terminal follows at fitLinesToTerminal,
// once the door knows the terminal is the sysop's and not the caller's line.
void setLines43();
// Asks the sysop's terminal for the screen's rows when it shows fewer; where
// it stays smaller, the screen keeps the rows the terminal does show (25 at
// the least), so that nothing is drawn below them. Returns the screen's rows.
int fitLinesToTerminal();
// The screen to 25 rows, and the terminal asked for 25 rows again when
// fitLinesToTerminal changed its rows.
void setLines25();
