/*
 * Turns PC text into UTF-8 byte by byte and formats a LogDateTime with zero-padded fields, holding
 * no state between calls.
 */
#include "ranks/webText.h"

#include <cstdio>

#include "codec/cp437.h"

std::string webTextUtf8(const std::string& pcText) {
    std::string out;
    out.reserve(pcText.size());
    for (char ch : pcText) {
        // Where char is signed, the bytes from 128 up are negative and would fall into the control
        // test below.
        unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte == 127) {
            out += '?';
        } else if (byte < 128) {
            out += ch;
        } else {
            cp437AppendUtf8(byte, out);
        }
    }
    return out;
}

std::string webDateTime(const LogDateTime& when) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", when.year, when.month, when.day, when.hour,
                  when.minute, when.second);
    return text;
}

std::string webDateTimeShown(const LogDateTime& when) {
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", when.year, when.month, when.day, when.hour,
                  when.minute);
    return text;
}
