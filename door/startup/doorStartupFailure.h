// How a start-up that cannot go on ends. The one who finds the fault shows
// its message on the sysop's local screen and writes it to the log (hosts
// on Linux give the door no screen of the sysop's, so the log is where the
// sysop finds it); this then tells a sysop who started the door by hand at
// a terminal, on standard error, and ends the program with the failure's
// own exit code. A caller never sees any of it.
#pragma once

#include <string>

// Writes "rangedoor: " and the reason to standard error when that is a
// terminal of the sysop's own (never the caller's line, a pipe or a file),
// then ends the program with exitCode.
[[noreturn]] void doorStartupFails(const std::string& reason, int exitCode);
