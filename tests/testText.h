// Small text helpers shared by the test suites.
#pragma once

#include <string>

// Bytes as a readable trace: printable ASCII as it is, every other byte as
// its decimal value in angle brackets ("A<13><10>").
inline std::string showBytes(const std::string& bytes) {
    std::string out;
    for (unsigned char ch : bytes) {
        out += ch < 32 || ch > 126 ? "<" + std::to_string(ch) + ">" : std::string(1, static_cast<char>(ch));
    }
    return out;
}

// The parameters of the last colour sequence (ESC [ ... m) in a terminal's
// output, "none" when it has none.
inline std::string lastSgr(const std::string& out) {
    std::string last = "none";
    for (size_t i = out.find("\033["); i != std::string::npos; i = out.find("\033[", i + 2)) {
        size_t end = out.find_first_not_of("0123456789;", i + 2);
        if (end != std::string::npos && out[end] == 'm') last = out.substr(i + 2, end - i - 2);
    }
    return last;
}
