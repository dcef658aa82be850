// Tidying a typed name before it goes into the drop file.
#pragma once

#include <string>

// Blanks removed at the front and the end (blanks inside stay), then the
// first letter of every word upper case and every other letter lower case.
std::string localentryTidyName(const std::string& name);
