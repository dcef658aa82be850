// The caller's line a DOOR32.SYS names: the one rule for which descriptor
// carries the caller.
#pragma once

#include <string>

#include "codec/dropFile.h"

// Tells the caller's line where the connection is: a usable inherited
// socket or terminal by its descriptor, else the standard input and output;
// sets local mode by the comm type, and notes what the file said for the
// message when no line reaches the caller.
void doorChooseDoor32Line(const std::string& fileName, const DropDoor32Line& line);
