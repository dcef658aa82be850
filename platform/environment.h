// The program's environment.
#pragma once

#include <string>

// The value of an environment variable; empty when it is not set.
std::string environmentValue(const std::string& name);
