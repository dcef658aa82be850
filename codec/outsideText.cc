#include "codec/outsideText.h"

#include <cstdint>

#include "codec/cp437.h"

static const uint8_t pcCsiByte = 0x9B;

unsigned char cp437FromUnicode(char32_t code) {
    if (code >= 0x20 && code < 0x7F) return static_cast<unsigned char>(code);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (cp437ToUnicode(static_cast<uint8_t>(byte)) == code) return static_cast<unsigned char>(byte);
    }
    return 0;
}

// The length of the valid UTF-8 sequence that starts at text[at] and its code
// point; 0 when the bytes there are no valid multi-byte sequence (overlong
// forms and surrogates included).
static size_t utf8Sequence(const std::string& text, size_t at, char32_t& code) {
    uint8_t lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    char32_t least = 0;
    // C0 and C1 are no lead bytes, since they could only spell code points below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        uint8_t next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// One pass over the text: controls left out, each valid UTF-8 sequence
// turned into its PC character, the 8-bit CSI replaced. False when it left
// nothing out and turned nothing: then no valid sequence is in the text
// (the CSI's "?" can only break one), and the text cleans to itself.
static bool cleanOnce(const std::string& text, std::string& kept) {
    kept.clear();
    kept.reserve(text.size());
    bool shortened = false;
    for (size_t at = 0; at < text.size();) {
        uint8_t byte = static_cast<uint8_t>(text[at]);
        if (byte < 32 || byte == 127) {
            shortened = true;
            ++at;
            continue;
        }
        if (byte >= 0x80) {
            char32_t code = 0;
            size_t length = utf8Sequence(text, at, code);
            if (length > 0) {
                unsigned char pc = cp437FromUnicode(code);
                byte = pc != 0 ? pc : '?';
                at += length - 1;
                shortened = true;
            }
        }
        // 0x9B is the PC's cent sign, and to a terminal that reads 8-bit
        // controls the start of an escape sequence: it never goes to another
        // caller inside a name.
        kept += static_cast<char>(byte == pcCsiByte ? '?' : byte);
        ++at;
    }
    return shortened;
}

// PC characters can themselves spell UTF-8 (the box corner and the inverted
// not sign are the bytes of e acute), so a pass can leave a text that the
// next pass changes. The passes go on until one shortens nothing: then the
// text cleans to itself, and a name stored cleaned is read back as the same
// name. Every pass that goes on shortens the text, so this ends.
std::string outsideTextClean(const std::string& text, size_t maxLength) {
    std::string kept;
    std::string next;
    bool shortened = cleanOnce(text, kept);
    while (shortened) {
        shortened = cleanOnce(kept, next);
        kept.swap(next);
    }
    // A cut of text that cleans to itself cleans to itself too.
    if (kept.size() > maxLength) kept.resize(maxLength);
    return kept;
}

std::string outsideTextFit(const std::string& text, size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, ' ');
    return field;
}

std::string outsideTextMarked(const std::string& text) {
    std::string out = text;
    for (char& ch : out) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 32 || byte == 127) ch = '?';
    }
    return out;
}
