/*
 * Changes case, trims blanks and converts numbers in plain strings. Case changes touch ASCII
 * letters only, so bytes of 128 and up pass unchanged, and trimming removes spaces but not tabs.
 * For whole numbers, wholeNumberFromText checks the form first and leaves the conversion to
 * numberFromText, whose error position then tells whether the value fitted.
 */
#include "codec/textUtil.h"

std::string upperCase(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return out;
}

std::string withoutTrailingBlanks(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string withoutOuterBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    // Text of blanks alone must end here, because substr throws when it starts at npos.
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// A word starts only at the beginning or after a space: "mARY-ann o'neil" becomes "Mary-ann
// O'neil".
std::string capitaliseName(const std::string& name) {
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i) {
        char& ch = out[i];
        bool startsWord = i == 0 || out[i - 1] == ' ';
        if (startsWord && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        if (!startsWord && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    }
    return out;
}

std::string numberText(int32_t n) { return std::to_string(n); }

static int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Leading blanks are passed over but trailing ones are an error: "12 " gives 0 with errorPosition
// 3. Success sets errorPosition to 0.
int32_t numberFromText(const std::string& text, int& errorPosition) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = i < text.size() && text[i] == '$';
    if (hex) ++i;
    // Decimal values must fit a signed 32-bit number; hexadecimal ones are
    // 32 bits taken as they stand ($FFFFFFFF is -1).
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        int digit = hex ? hexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Stopping here leaves i on the digit that went over the limit, so the check below sees a
        // failure: "2147483648" fails at position 10. It also keeps the 64-bit value from wrapping
        // on long input.
        if (value > limit) break;
    }
    if (digits == 0 || i < text.size()) {
        // An empty text, a sign or "$" with nothing behind it fail at the
        // position after them; anything else at the unusable character.
        errorPosition = static_cast<int>(i) + 1;
        return 0;
    }
    errorPosition = 0;
    uint32_t bits = static_cast<uint32_t>(value);
    // Negated as unsigned because 2147483648 has no positive int32_t form; its bits come out as
    // -2147483648.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

int32_t numberFromText(const std::string& text) {
    int errorPosition = 0;
    return numberFromText(text, errorPosition);
}

bool textIsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

WholeNumberFault wholeNumberFromText(const std::string& text, int32_t& value) {
    std::string trimmed = withoutOuterBlanks(text);
    // One sign at most is skipped, so "+-5" is not whole, nor is "$1F", which numberFromText alone
    // would accept.
    size_t sign = !trimmed.empty() && (trimmed[0] == '+' || trimmed[0] == '-') ? 1 : 0;
    if (!textIsDigits(trimmed.substr(sign))) return WholeNumberFault::notWhole;
    // Only digits are left to the one conversion: it fails only on a value
    // too large for 32 bits.
    int error = 0;
    int32_t number = numberFromText(trimmed, error);
    if (error != 0) return WholeNumberFault::outOfRange;
    value = number;
    return WholeNumberFault::none;
}
