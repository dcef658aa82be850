// What the text drop files share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shows "Opening file" and the shown name, then reads the first count lines
// of the file, each cleaned as outside text; lines[n] is line n, and lines
// the file lacks are empty. A file that cannot be opened ends the program
// after the reader's message (exitDropMissing); one that cannot be read,
// with its error code.
std::vector<std::string> doorReadDropLines(const std::string& fileName, const std::string& shownName,
                                           int count);
// The name a reader shows for its file: its own way of writing its standard
// name, or the name as given when the file is another, both in quotes.
std::string doorShownName(const std::string& fileName, const std::string& standardName,
                          const std::string& standardShown);
// Everything before the first blank is the first name, everything after it
// the last name, further blanks included; each cut to a name's width.
void doorSplitName(const std::string& line, std::string& first, std::string& last);
// The text without its trailing blanks.
std::string doorWithoutTrailingBlanks(const std::string& text);
// The number a line holds, blanks after it allowed; 0 when it holds none.
int32_t doorLineNumber(const std::string& line);
// The node a drop file's line gives (DOOR32.SYS, DOOR.SYS): a number from 1
// to 65535 is the node; an empty line leaves the node the command line
// gave, and so does a line that is no node when the command line gave one;
// without one, such a line ends the start (exitDropInvalid).
void doorTakeNodeLine(const std::string& line, const std::string& fileName, int lineNumber);
// The player of a drop file that gives a real name and an alias: the alias,
// or the real name when the alias is empty (REALNAMES: the other way round),
// split into the first and the last name and upper-cased.
void doorTakePlayerName(const std::string& realName, const std::string& alias);
