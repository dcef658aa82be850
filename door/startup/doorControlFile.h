// The control file: the sysop's configuration of the door runtime.
#pragma once

#include <string>

constexpr const char* doorControlFileName = "CLAYV.CTL";

// Sets the control-file defaults, then reads the file (codec/controlFile.h)
// and applies its settings. Ends the program on a missing file, an
// unreadable one or an invalid value.
void doorReadControlFile(const std::string& fileName);
// The board's name as the control file's BBSNAME line gives it (read as
// the door reads it), for the web page the rankings commands write without
// starting the door; empty when the file cannot be read or names no board.
std::string doorControlFileBbsName(const std::string& fileName);
