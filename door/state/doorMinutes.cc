#include "door/state/doorMinutes.h"

#include "console/textUtil.h"

static std::string withoutOuterBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The line's number as 64 bits: what the one conversion gives, or, for a
// run of decimal digits (a sign before them allowed) too long for it, the
// largest 32-bit value of that sign. False when the line holds no number.
static bool wideNumber(const std::string& line, int64_t& value) {
    std::string text = withoutOuterBlanks(line);
    int error = 0;
    value = numberFromText(text, error);
    if (error == 0) return true;
    size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos) return false;
    value = text[0] == '-' ? INT32_MIN : INT32_MAX;
    return true;
}

int16_t doorMinutesFromNumber(int64_t minutes) {
    if (minutes < 0) return 0;
    return minutes > doorMostMinutes ? doorMostMinutes : static_cast<int16_t>(minutes);
}

int16_t doorMinutesFromLine(const std::string& line) {
    int64_t minutes = 0;
    return wideNumber(line, minutes) ? doorMinutesFromNumber(minutes) : 0;
}

int64_t doorSecondsFromLine(const std::string& line) {
    int64_t seconds = 0;
    return wideNumber(line.substr(0, line.find('.')), seconds) ? seconds : 0;
}

bool doorNodeFromText(const std::string& text, uint16_t& node) {
    int error = 0;
    int32_t value = numberFromText(withoutOuterBlanks(text), error);
    if (error != 0 || value < 1 || value > doorMostNode) return false;
    node = static_cast<uint16_t>(value);
    return true;
}
