// The test double's standard output and error: what the code under test
// wrote to them, for the test to read and clear.
#pragma once

#include <string>

extern std::string fakeStandardOutput;
extern std::string fakeStandardError;
// What standardErrorIsSysopTerminal answers (false by default) and what
// standardStreamKind says of standard input and output.
extern bool fakeStandardErrorIsSysopTerminal;
extern std::string fakeStandardStreamKind;
