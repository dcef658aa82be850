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
