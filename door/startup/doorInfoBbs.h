// The INFO.BBS drop file (Phoenix).
#pragma once

#include <string>

inline const std::string doorInfoBbsFileName = "info.bbs";

// Reads the caller from the named file; ends the program when it cannot be
// opened.
void doorReadInfoBbs(const std::string& fileName);
