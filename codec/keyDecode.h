// Decodes the bytes a terminal sends for keys into the PC keyboard's form: an
// ordinary key is its byte, an extended key the byte 0 and its scan code.
#pragma once

#include <cstddef>
#include <cstdint>

// The longest control sequence taken for a key; a longer one is thrown
// away. A decode of keyDecodeLongest + 1 bytes is always complete.
constexpr size_t keyDecodeLongest = 32;

enum class KeyDecodeResult {
    complete,   // a key was decoded; used bytes were consumed
    partial,    // the bytes so far may begin a longer sequence; wait for more
};

struct DecodedKey {
    uint8_t bytes[2];   // the key as the PC gives it: {ch} or {0, scan}
    int count;          // 1 or 2
};

// Decodes the key at the start of bytes (n > 0). With final true (no more
// bytes will come soon, the escape time has passed) a partial sequence is
// decoded as what it can be: a lone ESC is the ESC key. An unknown escape
// sequence is consumed whole and gives no key (count 0).
KeyDecodeResult keyDecode(const uint8_t* bytes, size_t n, bool final, DecodedKey& key,
                          size_t& used);
