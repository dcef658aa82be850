// The control file: the sysop's configuration of the door runtime.
#pragma once

#include <string>

constexpr const char* doorControlFileName = "CLAYV.CTL";

// Sets the control-file defaults, then reads the file and applies its lines.
// Ends the program on a missing file, an unreadable one or an invalid value.
void doorReadControlFile(const std::string& fileName);
// Word n (1 to 3) of a line, upper-cased; empty when the line has fewer.
std::string controlFileWord(const std::string& line, int n);
// The board's name as the control file's BBSNAME line gives it (its word,
// upper-cased and cut as the door reads it; the last such line counts), for
// the files the rankings commands write without starting the door; empty
// when the file cannot be read or names no board.
std::string doorControlFileBbsName(const std::string& fileName);
