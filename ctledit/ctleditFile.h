// The control file as the editor holds it: every line in order, and the six
// menu values taken from lines 1 to 6 by position.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr const char* ctleditFileName = "CLAYV.CTL";
constexpr size_t ctleditMaxLines = 200;
constexpr size_t ctleditMaxLineLength = 255;
// The editor always writes at least this many lines.
constexpr size_t ctleditMinLinesWritten = 12;
constexpr int ctleditItemCount = 6;
// The result of ctleditReadFile when the file holds more lines than the store;
// the file error codes are all larger.
constexpr int ctleditErrorTooManyLines = 1;
// The exit code when there is no terminal to edit on.
constexpr int ctleditErrorNoTerminal = 30;

struct CtleditState {
    std::vector<std::string> lines;
    // Items 1 to 5: the value with the blank or blanks that part it from its
    // keyword. Item 6: the word MONO or COLOR.
    std::string values[ctleditItemCount];
};

// Reads the control file into the line store. Returns 0, a file error code,
// or ctleditErrorTooManyLines (the store is then left empty).
int ctleditReadFile(CtleditState& state);
// Takes the six values from lines 1 to 6; a line the file did not have gives
// an empty value (and screen type MONO).
void ctleditTakeValues(CtleditState& state);
// Puts the values back into lines 1 to 6, padding the store with empty lines
// to twelve first.
void ctleditBuildLines(CtleditState& state);
// Writes the line store over the control file. Returns 0 or a file error code.
int ctleditWriteFile(const CtleditState& state);
