// The control file editor from its title screen to the file written back.
#pragma once

// Returns after saving and after "No CHANGES". A file that is missing (exit
// code 2), cannot be read or written (the file error code) or is too long (1)
// ends the program with a message on standard error, nothing written.
void ctleditRun();
