// The program's standard output and standard error, for what a program says
// on its command line (--version, --help, a bulletin written) rather than on
// the local screen.
#pragma once

#include <string>

// Writes all of text; a closed or broken stream is not an error the
// programs act on.
void standardOutputWrite(const std::string& text);
void standardErrorWrite(const std::string& text);

// True when standard error is a terminal of the sysop's own, where a reason
// for ending the door may be written: a terminal that is not the caller's
// line (not the device of standard input, standard output or the caller's
// line), or the same terminal when the door runs there as a job of the
// sysop's shell (its process group is the terminal's foreground group and
// not the first of its session; a host starts a door in a session of its
// own on the caller's terminal). A pipe or a file never is: a host that
// copies standard error into the caller's output must never get the text.
bool standardErrorIsSysopTerminal();
// What standard input (0) or output (1) is, for a message: "a terminal
// /dev/pts/3", "a socket", "a pipe", "a file", "the device /dev/null",
// "closed".
std::string standardStreamKind(int stream);
