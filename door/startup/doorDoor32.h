// The DOOR32.SYS drop file, which today's hosts write: eleven lines naming
// the connection (local, serial or telnet, with an inherited descriptor) and
// the caller.
#pragma once

#include <string>

inline const std::string doorDoor32FileName = "door32.sys";

// Reads the caller and tells the caller's line where the connection is: a
// usable inherited socket or terminal by its descriptor, else the standard
// input and output. Ends the program when the file cannot be opened.
void doorReadDoor32(const std::string& fileName);
