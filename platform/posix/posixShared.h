// State the pieces of the POSIX platform share among themselves; nothing
// outside platform/posix includes this.
#pragma once

#include <csignal>

// The caller's line, when one is open: its descriptor (-1 for none) and
// whether it has hung up (end of file, reset, POLLHUP, a lost carrier or
// SIGHUP). waitForInput watches it beside the keyboard.
extern int posixLineFd;
extern volatile sig_atomic_t posixLineHungUp;

// Ends the program through the exit chain when SIGINT or SIGTERM (or SIGHUP
// with no caller's line) has arrived; every blocking call checks it.
void posixCheckSignals();

// True while the door expects to use a caller's line (see lineExpected): the
// terminal then stays off a controlling terminal that is the line's device.
extern bool posixLineExpected;
