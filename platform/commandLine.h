// The program's command line.
#pragma once

#include <string>

void commandLineSet(int argc, char** argv);
// Number of parameters after the program name.
int commandLineCount();
// Parameter n, counting from 1; empty when there is no such parameter.
std::string commandLineParameter(int n);
