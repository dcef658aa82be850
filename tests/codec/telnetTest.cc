/*
 * Runs telnetDecode and telnetEscape over byte strings and compares the caller's data and the
 * answers owed to the caller. What matters is the TelnetState carried from call to call: it holds
 * a command cut off by the end of a read, the options in force, the refusals already sent, and
 * whether the line speaks telnet at all. A table covers negotiation and splits; further tests
 * cover decoding within one buffer, very long subnegotiations, and escaped output that must decode
 * to itself. A state goes through telnetReset before its first use.
 */
#include "codec/telnet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/testText.h"

namespace {

// Decodes the pieces one after another (as separate reads) on one state.
void decodePieces(TelnetState& state, const std::vector<std::string>& pieces, std::string& data,
                  std::string& answers) {
    // The googletest ASSERT below needs a function that returns void, so the results come back
    // through the references. When it fails it leaves only this helper, and the calling test goes
    // on to its own checks.
    for (const std::string& piece : pieces) {
        std::vector<uint8_t> out(piece.size() + 1);
        int kept = telnetDecode(state, reinterpret_cast<const uint8_t*>(piece.data()), static_cast<int>(piece.size()),
                                out.data(), answers);
        // At most one byte more than read: a 255 held over from the read before.
        ASSERT_LE(kept, static_cast<int>(piece.size()) + 1);
        data.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(kept));
    }
}

struct DecodeCase {
    const char* what;
    std::vector<std::string> reads;
    std::string data;
    // The exact replies in order, over all the reads together; empty means that nothing may be
    // sent.
    std::string answers;
};

const std::string iac = "\xff";
const std::string DO = "\xfd", DONT = "\xfe", WILL = "\xfb", WONT = "\xfc", SB = "\xfa", SE = "\xf0";
// binary is option 0 and needs its length given: made from the literal "\0" it would be an empty
// string.
const std::string echo = "\x01", sga = "\x03", binary = std::string(1, '\0'), naws = "\x1f", ttype = "\x18";

// Each read is one call on the same state, so rows with several reads check what is carried over:
// a lone 255, a command still without its option, an open subnegotiation. Rows that repeat a
// request expect one answer to it, since answering every repeat could keep two ends replying to
// each other without end.
const DecodeCase decodeCases[] = {
    {"plain keys pass", {"ab\r"}, "ab\r", ""},
    {"IAC IAC is the byte 255", {"a" + iac + iac + "b"}, "a\xff" "b", ""},
    {"IAC IAC split across reads", {"a" + iac, iac + "b"}, "a\xff" "b", ""},
    {"two-byte commands vanish (NOP, GA, AYT, BRK, IP, a stray SE)",
     {"1" + iac + "\xf1" "2" + iac + "\xf9" "3" + iac + "\xf6" "4" + iac + "\xf3" + iac + "\xf4" + iac + SE + "5"},
     "12345", ""},
    {"DO ECHO is taken", {iac + DO + echo + "x"}, "x", iac + WILL + echo},
    {"DO SUPPRESS-GO-AHEAD is taken", {iac + DO + sga}, "", iac + WILL + sga},
    {"DO BINARY and WILL BINARY are taken", {iac + DO + binary + iac + WILL + binary}, "",
     iac + WILL + binary + iac + DO + binary},
    {"WILL SUPPRESS-GO-AHEAD from the caller is taken", {iac + WILL + sga}, "", iac + DO + sga},
    {"DO of an option the door does not take is refused", {iac + DO + naws}, "", iac + WONT + naws},
    {"WILL of an option the door does not want is refused", {iac + WILL + ttype + iac + WILL + echo}, "",
     iac + DONT + ttype + iac + DONT + echo},
    {"a request already in force gets no answer", {iac + DO + echo + iac + DO + echo}, "", iac + WILL + echo},
    {"DONT of an option that is off gets no answer", {iac + DONT + echo + iac + DONT + naws}, "", ""},
    {"WONT of an option that is off gets no answer", {iac + WONT + naws + iac + WONT + sga}, "", ""},
    {"DONT of an option in force turns it off once",
     {iac + DO + echo + iac + DONT + echo + iac + DONT + echo}, "", iac + WILL + echo + iac + WONT + echo},
    {"WONT of an option in force turns it off once",
     {iac + WILL + sga + iac + WONT + sga + iac + WONT + sga}, "", iac + DO + sga + iac + DONT + sga},
    {"a negotiation split after IAC", {"a" + iac, DO + echo + "b"}, "ab", iac + WILL + echo},
    {"a negotiation split before its option", {"a" + iac + DO, echo + "b"}, "ab", iac + WILL + echo},
    {"a negotiation split at every byte", {iac, WILL, naws, "z"}, "z", iac + DONT + naws},
    {"a subnegotiation vanishes", {"a" + iac + SB + naws + std::string("\0\x50\0\x19", 4) + iac + SE + "b"}, "ab", ""},
    {"IAC IAC within a subnegotiation does not end it",
     {"a" + iac + SB + ttype + iac + iac + "xterm" + iac + SE + "b"}, "ab", ""},
    {"a subnegotiation split across reads", {"a" + iac + SB, ttype + std::string("\0ANSI", 5), iac, SE + "b"}, "ab", ""},
    {"IAC and another byte within a subnegotiation does not end it",
     {iac + SB + ttype + iac + "x" + "more" + iac + SE + "k"}, "k", ""},
    {"the byte 255 from the caller is never alone a key", {iac}, "", ""},
    // Each refusal is sent once for each time the caller asks for the change.
    {"a refused DO asked again is not refused again", {iac + DO + naws + iac + DO + naws, iac + DO + naws}, "",
     iac + WONT + naws},
    {"a refused WILL asked again is not refused again", {iac + WILL + ttype + iac + WILL + ttype + iac + WILL + ttype},
     "", iac + DONT + ttype},
    {"a refusal taken back and asked again is refused again",
     {iac + DO + naws + iac + DONT + naws + iac + DO + naws + iac + WILL + ttype + iac + WONT + ttype + iac + WILL +
      ttype},
     "", iac + WONT + naws + iac + WONT + naws + iac + DONT + ttype + iac + DONT + ttype},
    {"refusals are kept for each option and side apart",
     {iac + DO + naws + iac + WILL + naws + iac + DO + ttype + iac + DO + naws + iac + WILL + naws}, "",
     iac + WONT + naws + iac + DONT + naws + iac + WONT + ttype},
    {"an option taken, given up and asked again is taken again",
     {iac + DO + echo + iac + DONT + echo + iac + DO + echo + iac + DO + echo}, "",
     iac + WILL + echo + iac + WONT + echo + iac + WILL + echo},
    // A 255 before a byte that no telnet command starts with: no telnet on this line.
    {"IAC and a byte below 240 are both the caller's", {"a" + iac + "1b"}, "a\xff" "1b", ""},
    {"IAC NUL is two bytes of the caller's", {iac + std::string(1, '\0')}, "\xff" + std::string(1, '\0'), ""},
    {"from then on nothing is a command and nothing is answered",
     {iac + "x" + iac + DO + naws + iac + iac + iac + SB + ttype}, "\xffx\xff\xfd\x1f\xff\xff\xff\xfa\x18", ""},
    {"a 255 at the end of a read is the caller's when the next read shows it",
     {"a" + iac, "1" + iac + WILL + echo, iac}, "a\xff" "1\xff\xfb\x01\xff", ""},
    {"negotiations before it are answered as ever", {iac + DO + echo + "q" + iac + "5"}, "q\xff" "5",
     iac + WILL + echo},
};

TEST(Telnet, DecodesAndAnswers) {
    for (const DecodeCase& c : decodeCases) {
        TelnetState state;
        // Options in force and refusals sent must not pass from one row to the next, or a later
        // row would miss an answer it expects.
        telnetReset(state);
        std::string data, answers;
        decodePieces(state, c.reads, data, answers);
        EXPECT_EQ(showBytes(data), showBytes(c.data)) << c.what;
        EXPECT_EQ(showBytes(answers), showBytes(c.answers)) << c.what;
    }
}

// The caller's line decodes in the buffer it read into, one byte ahead of
// the bytes read, so that a 255 held over from the read before fits.
TEST(Telnet, DecodesInPlaceWithOneByteOfRoom) {
    TelnetState state;
    telnetReset(state);
    std::string answers;
    // Input lies from the buffer's second byte on and output goes from its first. Output can
    // outgrow the input only by the one 255 held over, so writing never overtakes the byte being
    // read.
    auto readInPlace = [&](const std::string& bytes) {
        std::vector<uint8_t> buffer(bytes.size() + 1);
        std::copy(bytes.begin(), bytes.end(), buffer.begin() + 1);
        int kept = telnetDecode(state, buffer.data() + 1, static_cast<int>(bytes.size()), buffer.data(), answers);
        return showBytes(std::string(buffer.begin(), buffer.begin() + kept));
    };
    // NAWS is refused and the doubled 255 becomes one, but the 255 at the end is held back,
    // because the next byte decides whether it begins a command.
    EXPECT_EQ(readInPlace("a" + iac + DO + naws + "b" + iac + iac + "c" + iac), showBytes("ab\xff" "c"));
    // x is below 240 and starts no command, so the held 255 was the caller's and comes out first:
    // 4 bytes for the 3 read. From here on the state takes the line as one without telnet.
    EXPECT_EQ(readInPlace("xyz"), showBytes("\xffxyz"));
    // So this request comes through as three bytes of data, and the refusal of NAWS stays the only
    // answer.
    EXPECT_EQ(readInPlace(iac + DO + echo), showBytes(iac + DO + echo));
    EXPECT_EQ(showBytes(answers), showBytes(iac + WONT + naws));
}

// However long a subnegotiation runs, none of it comes through (an SE far
// past any buffer's size is no key), and what follows its IAC SE does.
TEST(Telnet, ASubnegotiationIsDroppedWholeHoweverLong) {
    for (size_t length : {size_t{510}, size_t{511}, size_t{512}, size_t{513}, size_t{100000}}) {
        TelnetState state;
        telnetReset(state);
        std::string data, answers;
        std::string content = ttype;
        // Fills the content with q and a bare 0xF0, which ends nothing without an IAC before it,
        // and with a doubled 255 at every 97th step. It grows by 2 from a single byte, so a length
        // of 510 becomes 511 and 512 becomes 513.
        for (size_t i = 0; content.size() < length; ++i) content += i % 97 == 0 ? iac + iac : std::string("q\xf0");
        std::vector<std::string> reads;
        // The first DO NAWS stands before the closing IAC SE and is content; the one after the k
        // is a real request.
        std::string stream = iac + SB + content + iac + DO + naws + iac + SE + "k" + iac + DO + naws;
        // In the longest run the cut at byte 26000 falls between the two bytes of a doubled 255,
        // so the state must remember the first half inside a subnegotiation too.
        for (size_t at = 0; at < stream.size(); at += 500) reads.push_back(stream.substr(at, 500));
        decodePieces(state, reads, data, answers);
        EXPECT_EQ(showBytes(data), "k") << length;
        EXPECT_EQ(showBytes(answers), showBytes(iac + WONT + naws)) << length;
        // A state with noTelnet set would take later commands as data and make telnetEscape stop
        // doubling 255, so content must never set it.
        EXPECT_FALSE(state.noTelnet) << length;
    }
}

TEST(Telnet, EscapedOutputDecodesToItself) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    // With the 255 from the loop this makes four of them, three of them next to each other at the
    // end, in 259 bytes.
    all += iac + iac + iac;
    TelnetState sending;
    telnetReset(sending);
    // Twice the length is the most that escaping can need, reached when every byte is 255.
    std::vector<uint8_t> escaped(all.size() * 2);
    int written = telnetEscape(sending, reinterpret_cast<const uint8_t*>(all.data()), static_cast<int>(all.size()),
                               escaped.data());
    // Each of the four 255s gains one byte: 259 becomes 263.
    EXPECT_EQ(written, static_cast<int>(all.size()) + 4);
    EXPECT_EQ(escaped[255], 255);
    EXPECT_EQ(escaped[256], 255);
    // Split at every point, the escaped bytes come back whole and ask nothing.
    std::string escapedText(escaped.begin(), escaped.begin() + written);
    // Both ends are included, where one piece is empty, and so are the cuts inside a doubled 255,
    // where the first byte must wait for the next read.
    for (size_t split = 0; split <= escapedText.size(); ++split) {
        TelnetState state;
        telnetReset(state);
        std::string data, answers;
        decodePieces(state, {escapedText.substr(0, split), escapedText.substr(split)}, data, answers);
        EXPECT_EQ(data, all) << "split at " << split;
        EXPECT_EQ(answers, "");
    }
    // A line that carries no telnet gets the bytes as they are.
    sending.noTelnet = true;
    written = telnetEscape(sending, reinterpret_cast<const uint8_t*>(all.data()), static_cast<int>(all.size()),
                           escaped.data());
    // The same 259 bytes now come out without doubling, the counterpart of a decoder that passes
    // everything through.
    EXPECT_EQ(std::string(escaped.begin(), escaped.begin() + written), all);
}

}  // namespace
