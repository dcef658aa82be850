/*
 * Turns the parameters --version and --help into the text that answers them; only an exact match
 * counts, and others give an empty string.
 */
#include "platform/programInfo.h"

std::string programVersionLine(const std::string& program) {
    return program + " (Clayvorantis) " + systemVersion + "\n";
}

std::string programInfoAnswer(const std::string& parameter, const std::string& program,
                              const std::string& usage) {
    if (parameter == "--version") return programVersionLine(program);
    if (parameter == "--help") return usage;
    return "";
}
