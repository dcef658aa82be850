// numberFromText on any text: a failure gives 0 and a position inside the
// text or just past it; a plain string of decimal digits converts exactly
// when its value fits 32 signed bits, and the number reads back as the same
// digits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/textUtil.h"
#include "fuzz/fuzzCheck.h"

// The digits without their leading zeros ("0" for zeros alone); empty when
// the text is not a plain digit string with an optional minus sign.
static std::string plainDigits(const std::string& text, bool& negative) {
    size_t start = 0;
    negative = !text.empty() && text[0] == '-';
    if (negative) start = 1;
    if (start == text.size()) return "";
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return "";
    }
    size_t first = text.find_first_not_of('0', start);
    return first == std::string::npos ? "0" : text.substr(first);
}

// Whether digits (no leading zeros) are at most limit (also a digit string).
static bool fits(const std::string& digits, const std::string& limit) {
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    int errorPosition = -1;
    int32_t value = numberFromText(text, errorPosition);
    fuzzCheck(errorPosition >= 0 && static_cast<size_t>(errorPosition) <= text.size() + 1,
              "errorPosition within 0..length + 1");
    fuzzCheck(errorPosition == 0 || value == 0, "result 0 whenever errorPosition is not 0");
    fuzzCheck(text.size() != 0 || errorPosition == 1, "an empty text fails at 1");
    fuzzCheck(numberFromText(text) == value, "the short form gives the same number");

    bool negative = false;
    std::string digits = plainDigits(text, negative);
    if (!digits.empty()) {
        bool inRange = fits(digits, negative ? "2147483648" : "2147483647");
        fuzzCheck((errorPosition == 0) == inRange, "a digit string converts exactly when it fits 32 bits");
        if (errorPosition == 0) {
            std::string expected = (negative && digits != "0" ? "-" : "") + digits;
            fuzzCheck(numberText(value) == expected, "a converted digit string reads back the same");
        }
    }
    return 0;
}
