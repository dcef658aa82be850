// The control file: the sysop's configuration of the door runtime.
#pragma once

#include <string>

// Sets the control-file defaults, then reads the file and applies its lines.
// Ends the program on a missing file, an unreadable one or an invalid value.
void doorReadControlFile(const std::string& fileName);
// Word n (1 to 3) of a line, upper-cased; empty when the line has fewer.
std::string controlFileWord(const std::string& line, int n);
