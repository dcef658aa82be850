// What the text drop files (CHAIN.TXT, CALLINFO.BBS, INFO.BBS) share.
#pragma once

#include <string>
#include <vector>

// Shows "Opening file" and the shown name, then reads the first count lines
// of the file; lines[n] is line n, and lines the file lacks are empty. A file
// that cannot be opened ends the program after the reader's message (exit 0);
// one that cannot be read, with its error code.
std::vector<std::string> doorReadDropLines(const std::string& fileName, const std::string& shownName,
                                           int count);
// Everything before the first blank is the first name, everything after it
// the last name, further blanks included; each cut to a name's width.
void doorSplitName(const std::string& line, std::string& first, std::string& last);
