// Running a child program for the sysop.
#pragma once

#include <string>

// Runs the program with an empty command line on the sysop's terminal in its
// normal mode and waits until it ends; the terminal is then taken back and
// redrawn. A program that cannot be started ends the call at once, silently.
void shellRun(const std::string& program);
