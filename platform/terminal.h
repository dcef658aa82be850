// The sysop's terminal: where the local screen is drawn and the local
// keyboard is read. Without a terminal the door runs headless: the screen is
// kept in memory only and there are no local keys.
#pragma once

// Takes the terminal into raw mode and draws the whole screen; false when the
// program has no terminal. Safe to call once only.
bool terminalStart();
bool terminalPresent();
// Draws the cells of the local screen that changed since the last flush.
void terminalFlush();
// Gives the terminal back as it was found: last screen drawn, normal mode,
// cursor visible, colours reset, the cursor on the line below the screen.
// Does nothing when already stopped.
void terminalStop();
// The rows the sysop's terminal shows; 0 when there is none (headless, or
// the terminal is the caller's line), where the screen may have any rows.
int terminalRows();
// The columns it shows; 0 when there is none.
int terminalColumns();
// The least a terminal must show of the local screen. A smaller one is shown
// a note saying so in place of the screen, until it is made large enough.
constexpr int terminalMinRows = 24;
constexpr int terminalMinColumns = 80;
// Asks the terminal to show the given rows of 80 columns and waits a moment
// for it to take them; returns the rows it shows then, which stay what they
// were on a terminal that does not take the request (0: no terminal).
int terminalRequestRows(int rows);
// Hands the terminal to a child program in its normal mode, and takes it back
// (raw mode, whole screen redrawn).
void terminalSuspend();
void terminalResume();
