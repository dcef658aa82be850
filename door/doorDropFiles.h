// The drop files the BBS writes for the caller, one reader for each BBS
// package, and the summary screen shown after them.
#pragma once

#include <string>

// Reads the drop file that bbsType selects (none for type 1).
void doorReadDropFile();
void doorReadDorinfo();
void doorReadPcboard12();
void doorReadPcboard14();
void doorReadChain();
void doorReadCallinfo();
void doorReadInfoBbs();
void doorShowPortInfo();

// The DORINFO file name for a first command-line parameter.
std::string doorDorinfoName(const std::string& parameter);
