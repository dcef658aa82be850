// Lines on the sysop's local screen only.
#pragma once

#include <string>

// The text and a line end on the local screen; the caller sees nothing.
void doorLocalLine(const std::string& text);
