/*
 * Checks keyDecode, which takes bytes from the front of a buffer and answers either complete, with
 * the key and the number of bytes used, or partial, when more must be read first. One table drives
 * two tests: its rows must decode as listed, and the beginnings of its whole key sequences must
 * come back partial. decodeStream then plays the keyboard's side, keeping undecoded bytes from one
 * read to the next. The final flag settles what an unfinished sequence means: false waits for
 * more, true takes it as it stands.
 */
#include "codec/keyDecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/testText.h"

namespace {

// bytes is a C string, so a row cannot hold NUL, which would end it early; NulIsTheCtrlAtKey
// passes an array and a length instead.
struct DecodeCase {
    const char* bytes;
    bool final;
    std::vector<uint8_t> key;   // empty: consumed, no key
    // Less than the length of bytes when something is left for the next call: "\x1b[1;2Dxyz" uses
    // 6 of its 9 bytes.
    size_t used;
};

std::vector<uint8_t> keyOf(const DecodedKey& key) {
    return std::vector<uint8_t>(key.bytes, key.bytes + key.count);
}

// A key that begins with 0 is two bytes, the 0 and a scan code. Literals such as "\x1b" "c" stand
// in two parts because a hex escape takes in every hex digit that follows it.
const DecodeCase completeCases[] = {
    {"a", false, {'a'}, 1},
    {"ab", false, {'a'}, 1},
    {"\r", false, {13}, 1},
    {"\n", false, {10}, 1},
    {"\x7f", false, {8}, 1},
    {"\x08", false, {8}, 1},
    {"\x1a", false, {26}, 1},
    {"\xe9", false, {0xe9}, 1},
    {"\x1b", true, {27}, 1},
    {"\x1b\x1b", false, {27}, 1},
    {"\x1b\x1b[A", false, {27}, 1},
    {"\x1b ", false, {27}, 1},
    // Cursor keys, both forms, with and without modifiers.
    {"\x1b[A", false, {0, 72}, 3},
    {"\x1b[B", false, {0, 80}, 3},
    {"\x1b[C", false, {0, 77}, 3},
    {"\x1b[D", false, {0, 75}, 3},
    {"\x1bOA", false, {0, 72}, 3},
    {"\x1bOD", false, {0, 75}, 3},
    {"\x1b[1;5A", false, {0, 72}, 6},
    {"\x1b[1;2Dxyz", false, {0, 75}, 6},
    // Editing keys.
    {"\x1b[H", false, {0, 71}, 3},
    {"\x1b[F", false, {0, 79}, 3},
    {"\x1bOH", false, {0, 71}, 3},
    {"\x1bOF", false, {0, 79}, 3},
    {"\x1b[1~", false, {0, 71}, 4},
    {"\x1b[4~", false, {0, 79}, 4},
    {"\x1b[5~", false, {0, 73}, 4},
    {"\x1b[6~", false, {0, 81}, 4},
    {"\x1b[2~", false, {0, 82}, 4},
    {"\x1b[3~", false, {0, 83}, 4},
    {"\x1b[3;5~", false, {0, 83}, 6},
    // Function keys.
    {"\x1bOP", false, {0, 59}, 3},
    {"\x1bOS", false, {0, 62}, 3},
    {"\x1b[11~", false, {0, 59}, 5},
    {"\x1b[14~", false, {0, 62}, 5},
    {"\x1b[15~", false, {0, 63}, 5},
    {"\x1b[17~", false, {0, 64}, 5},
    {"\x1b[19~", false, {0, 66}, 5},
    {"\x1b[21~", false, {0, 68}, 5},
    {"\x1b[23~", false, {0, 133}, 5},
    {"\x1b[24~", false, {0, 134}, 5},
    {"\x1b[1;2P", false, {0, 59}, 6},
    {"\x1b[[A", false, {0, 59}, 4},
    {"\x1b[[E", false, {0, 63}, 4},
    // Alt with letters of either case and with digits.
    {"\x1b" "c", false, {0, 46}, 2},
    {"\x1b" "C", false, {0, 46}, 2},
    {"\x1b" "d", false, {0, 32}, 2},
    {"\x1b" "f", false, {0, 33}, 2},
    {"\x1b" "h", false, {0, 35}, 2},
    {"\x1b" "i", false, {0, 23}, 2},
    {"\x1b" "q", false, {0, 16}, 2},
    {"\x1b" "m", false, {0, 50}, 2},
    {"\x1b" "Z", false, {0, 44}, 2},
    {"\x1b" "o", false, {0, 24}, 2},
    {"\x1b" "1", false, {0, 120}, 2},
    {"\x1b" "9", false, {0, 128}, 2},
    {"\x1b" "0", false, {0, 129}, 2},
    // ESC O with nothing after it for the escape time is Alt-O; ESC [ is ESC.
    {"\x1bO", true, {0, 24}, 2},
    {"\x1b[", true, {27}, 1},
    // Unknown sequences are swallowed whole.
    {"\x1b[99~", false, {}, 5},
    {"\x1b[Zq", false, {}, 3},
    {"\x1bOx", false, {}, 3},
    {"\x1b[[Z", false, {}, 4},
    {"\x1b[1;5", true, {}, 5},
    // A control byte ends a sequence and stays to be read as a key.
    {"\x1b[1\x03", false, {}, 3},
};

TEST(KeyDecode, DecodesEachKeyOfTheTable) {
    for (const DecodeCase& c : completeCases) {
        std::string bytes = c.bytes;
        DecodedKey key = {};
        size_t used = 0;
        KeyDecodeResult result = keyDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                           c.final, key, used);
        SCOPED_TRACE(showBytes(bytes));
        EXPECT_EQ(result, KeyDecodeResult::complete);
        EXPECT_EQ(keyOf(key), c.key);
        EXPECT_EQ(used, c.used);
    }
}

TEST(KeyDecode, EveryBeginningOfAnEscapeSequenceWaitsForMore) {
    for (const DecodeCase& c : completeCases) {
        std::string bytes = c.bytes;
        // Picks the rows that are one whole two-byte key. Rows with bytes left over or with no key
        // drop out, since a shorter beginning of them can already be complete, as the first 6
        // bytes of "\x1b[1;2Dxyz" are.
        bool sequence = bytes.size() >= 3 && bytes[0] == 27 && (bytes[1] == '[' || bytes[1] == 'O') &&
                        c.key.size() == 2 && c.used == bytes.size();
        if (!sequence) continue;
        // Stops one byte short of the whole: "\x1b[3;5~" is tried with its first 1 to 5 bytes.
        for (size_t length = 1; length < bytes.size(); ++length) {
            DecodedKey key = {};
            size_t used = 0;
            SCOPED_TRACE(showBytes(bytes.substr(0, length)));
            EXPECT_EQ(keyDecode(reinterpret_cast<const uint8_t*>(bytes.data()), length, false, key, used),
                      KeyDecodeResult::partial);
        }
    }
}

// Feeds bytes in the given pieces as reads would bring them and decodes as a
// keyboard does: partial sequences wait for the next piece.
std::vector<uint8_t> decodeStream(const std::vector<std::string>& pieces, bool finalAtEnd) {
    std::vector<uint8_t> keys;
    std::string pending;
    for (size_t p = 0; p < pieces.size(); ++p) {
        pending += pieces[p];
        // Only the last piece can be final; before it, an unfinished sequence still has another
        // piece to wait for.
        bool final = finalAtEnd && p + 1 == pieces.size();
        // One read can bring several keys, so decoding goes on until the bytes run out or the
        // answer is partial. This relies on a complete answer using at least one byte; with used
        // at 0 the loop would not end.
        while (!pending.empty()) {
            DecodedKey key = {};
            size_t used = 0;
            if (keyDecode(reinterpret_cast<const uint8_t*>(pending.data()), pending.size(), final, key,
                          used) == KeyDecodeResult::partial) {
                break;
            }
            // A swallowed sequence has count 0 and adds no key, but its bytes still leave pending.
            keys.insert(keys.end(), key.bytes, key.bytes + key.count);
            pending.erase(0, used);
        }
    }
    return keys;
}

TEST(KeyDecode, SequencesSplitAcrossReadsComeOutWhole) {
    // ESC, [ and A come in three reads and decode to 0 72 only once joined; ESC O likewise waits
    // for its P instead of becoming Alt-O, because final is false.
    EXPECT_EQ(decodeStream({"a\x1b", "[", "A", "\x1bO", "Pb"}, false),
              (std::vector<uint8_t>{'a', 0, 72, 0, 59, 'b'}));
    EXPECT_EQ(decodeStream({"\x1b[1", "5~\x1b[3", ";5~"}, false), (std::vector<uint8_t>{0, 63, 0, 83}));
    EXPECT_EQ(decodeStream({"\x1b[99", "~x"}, false), (std::vector<uint8_t>{'x'}));
}

TEST(KeyDecode, ALoneEscapeIsTheEscapeKeyOnlyOnceNothingMoreComes) {
    EXPECT_EQ(decodeStream({"x\x1b"}, false), (std::vector<uint8_t>{'x'}));
    EXPECT_EQ(decodeStream({"x\x1b"}, true), (std::vector<uint8_t>{'x', 27}));
    // The second ESC completes the first, but is then itself the last byte and needs final to
    // become a key.
    EXPECT_EQ(decodeStream({"\x1b\x1b"}, true), (std::vector<uint8_t>{27, 27}));
    EXPECT_EQ(decodeStream({"\x1b\x1b[B"}, false), (std::vector<uint8_t>{27, 0, 80}));
}

TEST(KeyDecode, AnOverlongSequenceIsDroppedWithoutWaitingForever) {
    // These 42 bytes never reach a closing letter or ~, yet must give complete with final false.
    // The length at which keyDecode gives up is left open: more than the 2 opening bytes, at most
    // all 42.
    std::string bytes = "\x1b[" + std::string(40, '1');
    DecodedKey key = {};
    size_t used = 0;
    EXPECT_EQ(keyDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, key, used),
              KeyDecodeResult::complete);
    EXPECT_EQ(key.count, 0);
    EXPECT_GT(used, 2u);
    EXPECT_LE(used, bytes.size());
}

}  // namespace

// Ctrl-@ sends NUL; as the PC's 0 and scan code 3 it cannot make the key
// after it look like a scan code (and so a sysop key).
TEST(KeyDecode, NulIsTheCtrlAtKey) {
    const uint8_t bytes[] = {0, ' '};
    DecodedKey key{};
    size_t used = 0;
    EXPECT_EQ(keyDecode(bytes, 2, false, key, used), KeyDecodeResult::complete);
    EXPECT_EQ(keyOf(key), (std::vector<uint8_t>{0, 3}));
    EXPECT_EQ(used, 1u);
}
