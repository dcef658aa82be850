// "rangedoor /LEAGUE ...": reads CLAYV.CTL and the rankings, hands the
// league its command, and ends the program with the command's code. A
// receive refreshes the bulletin files of the door folder that exist, so
// the league's table there is the one just merged.
#pragma once

[[noreturn]] void leagueSwitchCommand();
