// The DORINFOn.DEF drop file (RBBS, QuickBBS and the hosts that write it).
#pragma once

#include <string>

// The DORINFO file name for a first command-line parameter.
std::string doorDorinfoName(const std::string& parameter);
// A first parameter that holds a path could make the door read a file outside
// its folder; the DORINFO name made from such a parameter opens nothing.
bool doorNodeStaysInFolder(const std::string& parameter);
// Reads the caller from the named file; the node number comes from the first
// command-line parameter. A name made from a parameter that holds a path
// opens nothing. Ends the program when the file cannot be opened.
void doorReadDorinfo(const std::string& fileName);
