// The program's standard output and standard error, for what a program says
// on its command line (--version, --help, a bulletin written) rather than on
// the local screen.
#pragma once

#include <string>

// Writes all of text; a closed or broken stream is not an error the
// programs act on.
void standardOutputWrite(const std::string& text);
void standardErrorWrite(const std::string& text);
