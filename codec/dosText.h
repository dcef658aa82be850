// DOS text read from a file's contents: a line ends at CR (a following LF is
// skipped) or at a lone LF, Ctrl-Z ends the file, a line longer than its field
// keeps its first characters and the rest of it is skipped, and reading past
// the end gives empty lines. Written lines end with CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct DosTextReader {
    std::string data;   // the contents up to the first Ctrl-Z
    size_t position;
};

void dosTextOpen(DosTextReader& reader, const std::string& contents);
bool dosTextAtEnd(const DosTextReader& reader);
// The next line, cut to maxLength characters.
std::string dosTextReadLine(DosTextReader& reader, size_t maxLength = 255);
// Skips blanks, tabs and line ends; true when something else follows.
bool dosTextSkipBlanks(DosTextReader& reader);
// The characters up to the next blank, tab or line end (for reading a number).
std::string dosTextReadWord(DosTextReader& reader);

// Every line of the contents, each cut to maxLength.
std::vector<std::string> dosTextAllLines(const std::string& contents, size_t maxLength = 255);
// The lines joined, each followed by CR LF.
std::string dosTextJoin(const std::vector<std::string>& lines);
