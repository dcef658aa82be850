// The control file: the sysop's configuration of the door runtime.
#pragma once

#include <string>

// Sets the control-file defaults, then reads the file (codec/controlFile.h)
// and applies its settings. Ends the program on a missing file, an
// unreadable one or an invalid value.
void doorReadControlFile(const std::string& fileName);
