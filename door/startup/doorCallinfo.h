// The CALLINFO.BBS drop file (Wildcat).
#pragma once

#include <string>

inline const std::string doorCallinfoFileName = "callinfo.bbs";

// Reads the caller from the named file; ends the program when it cannot be
// opened.
void doorReadCallinfo(const std::string& fileName);
