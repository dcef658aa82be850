// Door start-up, command line and shutdown.
#pragma once

#include <string>

// Makes the runtime ready: local screen, state, exit handler, control file,
// the first command-line parameter (help, local, maintenance or remote start),
// the caller's line, colours and the title block. Returns only when the door
// is ready; may end the program.
void doorInit(const std::string& controlFileName);
void doorShutdown();
void doorShowTitle();
[[noreturn]] void doorHelpScreen();
