// Tidying a typed name before it goes into the drop file.
#pragma once

#include <string>

// Blanks removed at the front and the end; blanks inside stay.
std::string localentryTrim(const std::string& name);
// The first letter and every letter after a blank in upper case, every other
// letter in lower case; characters that are not letters are left alone.
std::string localentryCapitalise(const std::string& name);
// Trimmed, then capitalised.
std::string localentryTidyName(const std::string& name);
