// The cleaner of outside text on any bytes. The first byte sets the length
// bound and the second the width a field is fitted to; the rest is the text.
// No control byte ever comes out, the result keeps to its bound and never
// outgrows the text, text without high bytes loses its control bytes and
// nothing else, the result cleans to itself under any bound it keeps to (so
// a name cleaned when read, when matched and when written stays one name),
// and a fitted field is exactly as wide as asked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/outsideText.h"
#include "fuzz/fuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzSetInput(data, size);
    const size_t maxLength = data[0];
    const size_t width = data[1] % 100;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    std::string kept = outsideTextClean(text, maxLength);
    bool controlFree = true;
    for (unsigned char ch : kept) controlFree = controlFree && ch >= 32 && ch != 127;
    fuzzCheck(controlFree, "no control byte comes out");
    fuzzCheck(kept.size() <= maxLength, "the result keeps to its bound");
    fuzzCheck(kept.size() <= text.size(), "the result never outgrows the text");
    fuzzCheck(outsideTextClean(kept, maxLength) == kept, "the result cleans to itself");
    fuzzCheck(outsideTextClean(kept) == kept, "the result cleans to itself under the longest bound");
    fuzzCheck(outsideTextClean(text).compare(0, kept.size(), kept) == 0, "a shorter bound cuts the same text");

    bool plain = true;
    std::string printable;
    for (unsigned char ch : text) {
        plain = plain && ch < 128;
        if (ch >= 32 && ch != 127) printable += static_cast<char>(ch);
    }
    if (plain) fuzzCheck(kept == printable.substr(0, maxLength), "plain text loses its control bytes only");

    std::string field = outsideTextFit(kept, width);
    fuzzCheck(field.size() == width, "a fitted field is as wide as asked");
    fuzzCheck(field.compare(0, std::min(width, kept.size()), kept, 0, std::min(width, kept.size())) == 0,
              "a fitted field begins with the text");
    fuzzCheck(field.find_first_not_of(' ', std::min(width, kept.size())) == std::string::npos,
              "a fitted field is padded with blanks");
    return 0;
}
