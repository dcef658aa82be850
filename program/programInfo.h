// The system's version and the answers its programs give on their command
// line the way Linux programs do: "--version" and "--help".
#pragma once

#include <string>

#ifndef CLAYV_VERSION
#error "CLAYV_VERSION comes from the build (the project's version)"
#endif

// The one version of all three programs and the door runtime.
constexpr const char* systemVersion = CLAYV_VERSION;

// "rangedoor (Clayvorantis) 1.2.3" and a line end.
std::string programVersionLine(const std::string& program);

// When the first parameter is "--version" or "--help", writes the version
// line or the usage on standard output and ends the program with code 0;
// returns for any other parameter, which the program then takes as its own.
void programAnswerHelpOrVersion(const std::string& program, const std::string& usage);
