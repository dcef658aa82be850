// How each of the three programs ends when it has failed.
#pragma once

#include <string>

// The terminal is given back first, so that the message stays readable
// below the last screen drawn (or in the file or pipe standard error is);
// then "program: message" goes to standard error, and the program ends with
// the code.
[[noreturn]] void programFail(const std::string& program, const std::string& message, int code);
