// What rangedoor answers on its command line before the door starts:
// "--version", "--help" and "/BULLETIN [folder]".
#pragma once

#include <string>

extern const char* const rangedoorUsage;

// Ends the program when the first parameter is one of these switches (the
// bulletin's in any case); returns for every other start.
void answerCommandSwitches();
