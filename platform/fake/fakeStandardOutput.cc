/*
 * Collects what is written to standard output and standard error in two growing strings, and
 * answers questions about the streams from variables a test can set beforehand.
 */
#include "platform/fake/fakeStandardOutput.h"

#include "platform/standardOutput.h"

std::string fakeStandardOutput;
std::string fakeStandardError;

void standardOutputWrite(const std::string& text) { fakeStandardOutput += text; }

void standardErrorWrite(const std::string& text) { fakeStandardError += text; }

bool fakeStandardErrorIsSysopTerminal = false;
std::string fakeStandardStreamKind = "the device /dev/null";

bool standardErrorIsSysopTerminal() { return fakeStandardErrorIsSysopTerminal; }

std::string standardStreamKind(int) { return fakeStandardStreamKind; }
