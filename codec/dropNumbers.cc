#include "codec/dropNumbers.h"

#include "codec/textUtil.h"

// The line's number as 64 bits: what the one conversion gives, or, for a
// run of decimal digits (a sign before them allowed) too long for it, the
// largest 32-bit value of that sign. False when the line holds no number.
static bool wideNumber(const std::string& line, int64_t& value) {
    std::string text = withoutOuterBlanks(line);
    int error = 0;
    value = numberFromText(text, error);
    if (error == 0) return true;
    size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (!textIsDigits(text.substr(sign))) return false;
    value = text[0] == '-' ? INT32_MIN : INT32_MAX;
    return true;
}

int16_t dropMinutesFromNumber(int64_t minutes) {
    if (minutes < 0) return 0;
    return minutes > dropMostMinutes ? dropMostMinutes : static_cast<int16_t>(minutes);
}

int16_t dropMinutesFromLine(const std::string& line) {
    int64_t minutes = 0;
    return wideNumber(line, minutes) ? dropMinutesFromNumber(minutes) : 0;
}

int64_t dropSecondsFromLine(const std::string& line) {
    int64_t seconds = 0;
    return wideNumber(line.substr(0, line.find('.')), seconds) ? seconds : 0;
}

bool dropNodeFromText(const std::string& text, uint16_t& node) {
    int error = 0;
    int32_t value = numberFromText(withoutOuterBlanks(text), error);
    if (error != 0 || value < 1 || value > dropMostNode) return false;
    node = static_cast<uint16_t>(value);
    return true;
}
