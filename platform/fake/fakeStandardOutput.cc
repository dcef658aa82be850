#include "platform/fake/fakeStandardOutput.h"

#include "platform/standardOutput.h"

std::string fakeStandardOutput;
std::string fakeStandardError;

void standardOutputWrite(const std::string& text) { fakeStandardOutput += text; }

void standardErrorWrite(const std::string& text) { fakeStandardError += text; }
