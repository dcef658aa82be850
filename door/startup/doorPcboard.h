// The PCBOARD.SYS drop file, in its PCBoard 12 and PCBoard 14 layouts.
#pragma once

#include <string>

inline const std::string doorPcboard12FileName = "PCBOARD.SYS";
inline const std::string doorPcboard14FileName = "PCBoard.Sys";

// Each reads the record from the named file; ends the program when it cannot
// be opened or read.
void doorReadPcboard12(const std::string& fileName);
void doorReadPcboard14(const std::string& fileName);
