// The local logon utility: asks for a first and a last name and writes them
// into lines 7 and 8 of "dorinfo.def", every other line unchanged.
#pragma once

#include <cstddef>

constexpr const char* localentryFileName = "dorinfo.def";
constexpr size_t localentryMaxLines = 50;
constexpr size_t localentryMaxLineLength = 255;
// The exit code when the file holds more lines than the store; the file error
// codes are all larger.
constexpr int localentryErrorTooManyLines = 1;
// The exit code when there is no terminal to ask on.
constexpr int localentryErrorNoTerminal = 30;

// Returns after the file is written, having said so on standard output. A
// missing file is made, as a local DORINFO with the names typed. A file that
// cannot be read or written (the file error code) or is too long (1) ends the
// program with a message, nothing written.
void localentryRun();
