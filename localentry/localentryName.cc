/*
 * Tidies a typed name by trimming it and then capitalising it, changing the case of ASCII letters
 * alone.
 */
#include "localentry/localentryName.h"

static bool isLower(char ch) { return ch >= 'a' && ch <= 'z'; }
static bool isUpper(char ch) { return ch >= 'A' && ch <= 'Z'; }

std::string localentryTrim(const std::string& name) {
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

std::string localentryCapitalise(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        // Blanks are never altered, so looking back in the string being changed is sound: "mARY
        // o'NEIL" becomes "Mary O'neil", the apostrophe starting no new word.
        bool startsWord = (i == 0) || out[i - 1] == ' ';
        if (startsWord && isLower(out[i])) out[i] = static_cast<char>(out[i] - 32);
        if (!startsWord && isUpper(out[i])) out[i] = static_cast<char>(out[i] + 32);
    }
    return out;
}

std::string localentryTidyName(const std::string& name) {
    return localentryCapitalise(localentryTrim(name));
}
