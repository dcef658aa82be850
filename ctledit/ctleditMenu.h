// The editor's screens: the title, the main menu with the six values, the
// prompts for each item and the BBS type menu.
#pragma once

#include <string>

#include "ctledit/ctleditFile.h"

// What a number prompt gives when the typed line is not a whole number.
constexpr int ctleditNoChoice = -1;

// The typed line as a whole number: leading blanks, then digits and nothing
// else. Anything else is ctleditNoChoice.
int ctleditNumberFromLine(const std::string& text);

// The title screen; waits for one key.
void ctleditTitleScreen();
// Draws the main menu with the current values. A value of items 1 to 5 that
// does not begin with a blank gets one put in front, and so does item 6.
void ctleditShowMenu(CtleditState& state);
// Runs the main menu until the sysop saves (9, true) or leaves without
// changes (8, false).
bool ctleditMenuLoop(CtleditState& state);
// Asks for the value of one item (1 to 6) and stores it.
void ctleditEditItem(CtleditState& state, int item);
// The BBS type menu: shown until a number from 1 to 8 is typed; 1 to 7 set
// item 4, 8 leaves it as it was.
void ctleditBbsTypeMenu(CtleditState& state);
