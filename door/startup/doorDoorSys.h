// The DOOR.SYS drop file: 52 lines, of which older hosts write only the
// first 20 or 31.
#pragma once

#include <string>

inline const std::string doorDoorSysFileName = "DOOR.SYS";

// Reads the caller from the named file; ends the program when it cannot be
// opened.
void doorReadDoorSys(const std::string& fileName);
