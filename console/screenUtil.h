// Utilities for the sysop's local text screen: save and restore of the
// 80 x 25 screen, the cursor's visibility, and the switch between 43-line
// and 25-line text.
#pragma once

// Adapter types as the door knows them: 0 monochrome, 1 colour graphics,
// 2 EGA/VGA with a monochrome display, 3 EGA/VGA with a colour display. The
// local console is always a colour text screen of the VGA kind.
int videoAdapterType();
// Height of a character cell in scan lines: 8 in 43-line mode, else 16.
int cursorScanLines();

void hideCursor();
void showCursor();
// Keeps the top 25 rows' characters and colours and the cursor position
// (relative to the current window) in the single save area; a second save
// overwrites the first.
void saveLocalScreen();
void restoreLocalScreen();
void setLines43();
void setLines25();
