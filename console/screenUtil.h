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
void setLines43();
void setLines25();
