// What rangedoor answers on its command line before the door starts:
// "--version", "--help", "/BULLETIN [folder]", "/RANKS" and "/RESET [YES]";
// and what it refuses: a word that starts like a switch ("-" or "/") but is
// none of the door's, and /WATCH without its node, each with the usage on
// standard error and exit code 2.
#pragma once

#include <string>

extern const char* const rangedoorUsage;

// Ends the program when the first parameter is one of these switches (the
// bulletin's in any case); returns for every other start.
void answerCommandSwitches();
