/*
 * Copies the program's arguments, without its name, for later lookup from 1 upwards.
 */
#include "platform/commandLine.h"

#include <vector>

static std::vector<std::string> parameters;

void commandLineSet(int argc, char** argv) {
    parameters.clear();
    for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i] == nullptr ? "" : argv[i]);
}

int commandLineCount() { return static_cast<int>(parameters.size()); }

std::string commandLineParameter(int n) {
    // A number out of range gives an empty string.
    if (n < 1 || n > commandLineCount()) return "";
    return parameters[n - 1];
}
