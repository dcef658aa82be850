// What rangedoor answers on its command line before the door starts:
// "--version", "--help", "/BULLETIN [folder]", "/RANKS" and "/RESET [YES]".
#pragma once

#include <string>

extern const char* const rangedoorUsage;

// Ends the program when the first parameter is one of these switches (the
// bulletin's in any case); returns for every other start.
void answerCommandSwitches();
