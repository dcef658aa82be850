// The test double's standard output and error: what the code under test
// wrote to them, for the test to read and clear.
#pragma once

#include <string>

extern std::string fakeStandardOutput;
extern std::string fakeStandardError;
