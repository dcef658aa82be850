/*
 * Builds the version line and answers two parameters; any other leaves by the early return.
 */
#include "program/programInfo.h"

#include "platform/commandLine.h"
#include "platform/exitChain.h"
#include "platform/standardOutput.h"

std::string programVersionLine(const std::string& program) {
    return program + " (Clayvorantis) " + systemVersion + "\n";
}

void programAnswerHelpOrVersion(const std::string& program, const std::string& usage) {
    std::string parameter = commandLineParameter(1);
    if (parameter != "--version" && parameter != "--help") return;
    // Only the two exact spellings get here, so what is not --version is --help.
    standardOutputWrite(parameter == "--version" ? programVersionLine(program) : usage);
    exitProgram(0);
}
