// Text utilities shared by the door runtime, the game and the utilities.
#pragma once

#include <cstdint>
#include <string>

// a to z replaced by A to Z; every other byte unchanged.
std::string upperCase(const std::string& text);
// The text without the blanks at its end, or at both ends.
std::string withoutTrailingBlanks(const std::string& text);
std::string withoutOuterBlanks(const std::string& text);
// The first letter of every word (after a blank) upper case, every other
// ASCII letter lower case; nothing else changes.
std::string capitaliseName(const std::string& name);
// n in decimal: a minus sign when negative, no leading blanks or zeros.
std::string numberText(int32_t n);

// The one conversion of text to a number. Leading blanks are skipped; then an
// optional "+" or "-"; then decimal digits, or "$" and hexadecimal digits in
// either case. Anything else, an empty text, trailing blanks or a value too
// large for 32 bits make it fail: the result is 0 and errorPosition is the
// position (from 1) of the first character that was not usable (1 for an
// empty text). On success errorPosition is 0.
int32_t numberFromText(const std::string& text, int& errorPosition);
// The same, for callers that only want the number (0 when it fails).
int32_t numberFromText(const std::string& text);

// A text of decimal digits only, at least one.
bool textIsDigits(const std::string& text);
// A line that holds one whole decimal number and nothing else: blanks
// around it, an optional "+" or "-", digits only (no "$"), within 32 bits.
// As the rankings' and the hall of fame's files and the sysop's typing
// hold them.
enum class WholeNumberFault { none, notWhole, outOfRange };
WholeNumberFault wholeNumberFromText(const std::string& text, int32_t& value);
