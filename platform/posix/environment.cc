/*
 * Looks up an environment variable, yielding an empty string when unset.
 */
#include "platform/environment.h"

#include <cstdlib>

std::string environmentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? "" : value;
}
