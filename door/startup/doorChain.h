// The CHAIN.TXT drop file (WWIV).
#pragma once

#include <string>

inline const std::string doorChainFileName = "chain.txt";

// Reads the caller, the sysop's name and the BBS name from the named file;
// ends the program when it cannot be opened.
void doorReadChain(const std::string& fileName);
