// Blank and centred lines, key prompts and the key wait that puts out an idle
// caller.
#pragma once

#include <cstdint>
#include <string>

// n lines that each hold a single space; nothing for n <= 0.
void writeBlankLines(int n);
// The text on a line of its own, centred in 80 columns (from column 1 when
// it is 79 characters or longer).
void writeCentred(const std::string& text);
// The time of day in hundredths of a second.
int32_t clockHundredths();
// One key struck after the call began; warns after the idle warning's
// minutes (IDLEWARN, 3) and ends the program after the idle end's (IDLEEND, 5).
uint8_t waitKeyIdleGuarded();
// An edited line, each of its keys waited for under the same idle limit.
std::string readLineIdleGuarded();
// "Hit any key", centred between blank lines, and its wait.
void hitAnyKey();
// The farewell screen and the end of the program with exit code 0.
[[noreturn]] void sayGoodbye();
