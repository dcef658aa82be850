#include "codec/keyDecode.h"

#include "codec/scanCode.h"

static const size_t longestSequence = keyDecodeLongest;

// Alt plus a letter: the scan code of the letter's key, 'A' to 'Z'.
static const uint8_t altLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

static KeyDecodeResult plain(uint8_t byte, DecodedKey& key, size_t& used) {
    key.bytes[0] = byte;
    key.bytes[1] = 0;
    key.count = 1;
    used = 1;
    return KeyDecodeResult::complete;
}

// scan 0 stands for a sequence that is no key: consumed, nothing given.
static KeyDecodeResult extended(uint8_t scan, size_t length, DecodedKey& key, size_t& used) {
    key.bytes[0] = 0;
    key.bytes[1] = scan;
    key.count = scan == 0 ? 0 : 2;
    used = length;
    return KeyDecodeResult::complete;
}

// Cursor keys and the keys that share their final byte in both ESC [ and ESC O.
static uint8_t finalByteScan(uint8_t final) {
    switch (final) {
    case 'A': return scanUp;
    case 'B': return scanDown;
    case 'C': return scanRight;
    case 'D': return scanLeft;
    case 'H': return scanHome;
    case 'F': return scanEnd;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<uint8_t>(scanF1 + final - 'P');
    default: return 0;
    }
}

// ESC [ n ~ (later parameters carry the modifiers and are ignored).
static uint8_t tildeScan(int number) {
    switch (number) {
    case 1: case 7: return scanHome;
    case 2: return scanInsert;
    case 3: return scanDelete;
    case 4: case 8: return scanEnd;
    case 5: return scanPageUp;
    case 6: return scanPageDown;
    case 11: case 12: case 13: case 14: return static_cast<uint8_t>(scanF1 + number - 11);
    case 15: return scanF1 + 4;
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(scanF1 + 5 + number - 17);
    case 23: return scanF11;
    case 24: return scanF12;
    default: return 0;
    }
}

// ESC [ parameters intermediates final: the first parameter, up to ';', is
// the key's number.
static KeyDecodeResult decodeCsi(const uint8_t* bytes, size_t n, bool final, DecodedKey& key,
                                 size_t& used) {
    // The Linux console's function keys: ESC [ [ A to ESC [ [ E.
    if (n >= 3 && bytes[2] == '[') {
        if (n == 3) return final ? extended(0, 3, key, used) : KeyDecodeResult::partial;
        bool known = bytes[3] >= 'A' && bytes[3] <= 'E';
        return extended(known ? static_cast<uint8_t>(scanF1 + bytes[3] - 'A') : 0, 4, key, used);
    }
    int number = 0;
    bool inFirst = true;
    size_t i = 2;
    for (; i < n && i < longestSequence; ++i) {
        uint8_t b = bytes[i];
        if (b >= 0x40 && b <= 0x7E) {
            uint8_t scan = b == '~' ? tildeScan(number) : finalByteScan(b);
            return extended(scan, i + 1, key, used);
        }
        // A byte that belongs in no sequence ends it unread.
        if (b < 0x20 || b > 0x3F) return extended(0, i, key, used);
        if (b == ';') inFirst = false;
        if (inFirst && b >= '0' && b <= '9' && number < 1000) number = number * 10 + (b - '0');
    }
    if (i >= longestSequence) return extended(0, i, key, used);
    if (!final) return KeyDecodeResult::partial;
    // ESC and '[' typed one after the other; a longer stump was cut short.
    if (n == 2) return plain(27, key, used);
    return extended(0, n, key, used);
}

KeyDecodeResult keyDecode(const uint8_t* bytes, size_t n, bool final, DecodedKey& key,
                          size_t& used) {
    uint8_t first = bytes[0];
    // Ctrl-@ (Ctrl-Space, Ctrl-2) sends NUL. The PC gives that key as 0 and
    // scan code 3; a lone 0 would make the next key's byte a scan code.
    if (first == 0) return extended(scanCtrlAt, 1, key, used);
    // Terminals send DEL for the Backspace key.
    if (first == 127) return plain(8, key, used);
    if (first != 27) return plain(first, key, used);
    if (n == 1) return final ? plain(27, key, used) : KeyDecodeResult::partial;

    uint8_t second = bytes[1];
    if (second == '[') return decodeCsi(bytes, n, final, key, used);
    if (second == 'O') {
        if (n == 2) {
            if (!final) return KeyDecodeResult::partial;
            return extended(altLetterScan['O' - 'A'], 2, key, used);
        }
        uint8_t third = bytes[2];
        if (third < 0x40 || third > 0x7E) return extended(altLetterScan['O' - 'A'], 2, key, used);
        return extended(finalByteScan(third), 3, key, used);
    }
    if (second >= 'a' && second <= 'z') return extended(altLetterScan[second - 'a'], 2, key, used);
    if (second >= 'A' && second <= 'Z') return extended(altLetterScan[second - 'A'], 2, key, used);
    if (second >= '1' && second <= '9') {
        return extended(static_cast<uint8_t>(scanAlt1 + second - '1'), 2, key, used);
    }
    if (second == '0') return extended(scanAlt1 + 9, 2, key, used);
    // ESC ESC, or ESC before any other byte: the ESC key, and the next byte
    // is a key of its own.
    return plain(27, key, used);
}
