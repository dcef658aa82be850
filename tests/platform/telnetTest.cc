/*
 * Feeds raw telnet bytes to telnetDecode and telnetEscape and compares the keys that remain and
 * the answers owed to the caller. A TelnetState, set up by telnetReset, carries an unfinished
 * command and the options in force from one call to the next, so input can be cut anywhere. A
 * table covers commands and negotiation. Separate tests cover decoding in place, the
 * subnegotiation limit and the round trip through escaping.
 */
#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string show(const std::string& bytes) {
    std::string out;
    // The loop variable is unsigned so that the byte 255 prints as <255>. As a signed char it
    // would come out as <-1>.
    for (unsigned char ch : bytes) {
        out += ch < 32 || ch > 126 ? "<" + std::to_string(ch) + ">" : std::string(1, static_cast<char>(ch));
    }
    return out;
}

// Decodes the pieces one after another (as separate reads) on one state.
void decodePieces(TelnetState& state, const std::vector<std::string>& pieces, std::string& data,
                  std::string& answers) {
    for (const std::string& piece : pieces) {
        // The extra byte gives even an empty piece a real buffer. The escaping test passes such
        // pieces when it splits at either end.
        std::vector<uint8_t> out(piece.size() + 1);
        int kept = telnetDecode(state, reinterpret_cast<const uint8_t*>(piece.data()), static_cast<int>(piece.size()),
                                out.data(), answers);
        // Decoding may only shrink the input. Stopping here also keeps the append below from
        // reading past the buffer.
        ASSERT_LE(kept, static_cast<int>(piece.size()));
        data.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(kept));
    }
}

// Each entry of reads is one call to telnetDecode. The data and answers are what all those calls
// together must produce.
struct DecodeCase {
    const char* what;
    std::vector<std::string> reads;
    std::string data;
    std::string answers;
};

const std::string iac = "\xff";
const std::string DO = "\xfd", DONT = "\xfe", WILL = "\xfb", WONT = "\xfc", SB = "\xfa", SE = "\xf0";
// BINARY is option 0, so its string is built by length: the literal "\0" would give an empty
// string.
const std::string echo = "\x01", sga = "\x03", binary = std::string(1, '\0'), naws = "\x1f", ttype = "\x18";

// Each case starts with every option off. DO is answered with WILL or WONT, WILL with DO or DONT,
// and a request that changes nothing gets no answer, which keeps two ends from answering each
// other for ever. The sides are separate: DO ECHO is taken while WILL ECHO is refused. Literals
// such as "a\xff" "b" are split because a hex escape would otherwise swallow the b as a digit.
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
};

TEST(Telnet, DecodesAndAnswers) {
    for (const DecodeCase& c : decodeCases) {
        TelnetState state;
        telnetReset(state);
        std::string data, answers;
        decodePieces(state, c.reads, data, answers);
        // Both sides go through show so that a failure prints control bytes legibly.
        EXPECT_EQ(show(data), show(c.data)) << c.what;
        EXPECT_EQ(show(answers), show(c.answers)) << c.what;
    }
}

TEST(Telnet, DecodesInPlace) {
    TelnetState state;
    telnetReset(state);
    std::string bytes = "a" + iac + DO + naws + "b" + iac + iac + "c";
    std::vector<uint8_t> buffer(bytes.begin(), bytes.end());
    std::string answers;
    // Input and output are the same buffer, so the write position must never overtake the read
    // position. The 8 bytes shrink to 4: a, b, 255 and c.
    int kept = telnetDecode(state, buffer.data(), static_cast<int>(buffer.size()), buffer.data(), answers);
    EXPECT_EQ(show(std::string(buffer.begin(), buffer.begin() + kept)), show("ab\xff" "c"));
    EXPECT_EQ(show(answers), show(iac + WONT + naws));
}

TEST(Telnet, AnOverlongSubnegotiationIsDroppedAndInputResumes) {
    TelnetState state;
    telnetReset(state);
    std::string data, answers;
    // The subnegotiation never ends; after the limit the caller's bytes are keys again.
    std::string endless = iac + SB + ttype + std::string(telnetSubnegotiationLimit - 1, 'q');
    // The option byte and the limit less one letters make exactly telnetSubnegotiationLimit bytes
    // after IAC SB, with no IAC SE. The next read must already count as keys.
    decodePieces(state, {endless, "keys"}, data, answers);
    EXPECT_EQ(show(data), "keys");
    // A command right after the limit is still a command.
    telnetReset(state);
    // Only data is cleared and checked from here on; answers keeps what earlier rounds added.
    data.clear();
    decodePieces(state, {iac + SB + ttype + std::string(telnetSubnegotiationLimit - 1, 'q'), iac + DO + naws + "k"},
                 data, answers);
    EXPECT_EQ(show(data), "k");
    // Within the limit, nothing of it comes through.
    telnetReset(state);
    data.clear();
    // Option byte, limit less three letters, then IAC SE: the end mark completes exactly at the
    // limit, so the subnegotiation closes normally and only k is left.
    decodePieces(state, {iac + SB + ttype + std::string(telnetSubnegotiationLimit - 3, 'q') + iac + SE + "k"}, data,
                 answers);
    EXPECT_EQ(show(data), "k");
}

TEST(Telnet, EscapedOutputDecodesToItself) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    all += iac + iac + iac;
    // Room for the worst case, in which every byte is doubled.
    std::vector<uint8_t> escaped(all.size() * 2);
    int written = telnetEscape(reinterpret_cast<const uint8_t*>(all.data()), static_cast<int>(all.size()),
                               escaped.data());
    // The 259 bytes hold four of value 255, one from the loop and three added, so 263 come out.
    // Nothing else may grow, carriage return included.
    EXPECT_EQ(written, static_cast<int>(all.size()) + 4);
    EXPECT_EQ(escaped[255], 255);
    EXPECT_EQ(escaped[256], 255);
    // Split at every point, the escaped bytes come back whole and ask nothing.
    std::string escapedText(escaped.begin(), escaped.begin() + written);
    // The range includes both ends, and some splits fall between the two halves of a doubled 255,
    // where the state must remember the first half.
    for (size_t split = 0; split <= escapedText.size(); ++split) {
        TelnetState state;
        telnetReset(state);
        std::string data, answers;
        decodePieces(state, {escapedText.substr(0, split), escapedText.substr(split)}, data, answers);
        EXPECT_EQ(data, all) << "split at " << split;
        EXPECT_EQ(answers, "");
    }
}

}  // namespace
