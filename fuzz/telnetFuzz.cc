// The telnet decoder of the caller's line over any bytes. The first byte
// chooses how the rest is read:
//   even  the bytes are what a caller sends, cut into reads at the places
//         the bytes themselves pick; the decoder must keep no more than it
//         was given and answer only in whole, well-formed negotiations
//   odd   the bytes are a script that builds a telnet stream of the
//         caller's bytes (255 doubled) mixed with negotiations, two-byte
//         commands and subnegotiations, cut into reads anywhere, even inside
//         a command; what the decoder yields must be exactly the caller's
//         bytes, so that no byte of a command ever becomes a key. The
//         caller's bytes escaped as the door escapes its output must also
//         decode to themselves, with no answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzCheck.h"
#include "platform/telnet.h"

static void checkAnswers(const std::string& answers) {
    fuzzCheck(answers.size() % 3 == 0, "answers are whole negotiations");
    for (size_t i = 0; i + 2 < answers.size(); i += 3) {
        uint8_t verb = static_cast<uint8_t>(answers[i + 1]);
        fuzzCheck(static_cast<uint8_t>(answers[i]) == telnetIac, "an answer starts with IAC");
        fuzzCheck(verb >= telnetWill && verb <= telnetDont, "an answer is WILL, WONT, DO or DONT");
    }
}

static void checkState(const TelnetState& state) {
    fuzzCheck(state.subnegotiationLength >= 0 && state.subnegotiationLength <= telnetSubnegotiationLimit + 1,
              "a subnegotiation stays within its limit");
    for (int option = 0; option < 256; ++option) {
        bool doorMay = option == telnetOptionEcho || option == telnetOptionSuppressGoAhead ||
                       option == telnetOptionBinary;
        bool callerMay = option == telnetOptionSuppressGoAhead || option == telnetOptionBinary;
        fuzzCheck(doorMay || !state.doorSide[option], "the door takes only its own options");
        fuzzCheck(callerMay || !state.callerSide[option], "the caller gets only the options the door lets it");
    }
}

// Decodes the stream cut at the given places; returns the data.
static std::string decodeInReads(const std::string& stream, const std::vector<size_t>& cuts, std::string& answers) {
    TelnetState state;
    telnetReset(state);
    std::string data;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t end : ends) {
        if (end < from || end > stream.size()) continue;
        std::vector<uint8_t> out(end - from + 1);
        int count = static_cast<int>(end - from);
        int kept = telnetDecode(state, reinterpret_cast<const uint8_t*>(stream.data()) + from, count, out.data(),
                                answers);
        fuzzCheck(kept >= 0 && kept <= count, "a read yields no more bytes than it had");
        data.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(kept));
        checkState(state);
        from = end;
    }
    checkAnswers(answers);
    return data;
}

static std::string escaped(const std::string& bytes) {
    std::vector<uint8_t> out(bytes.size() * 2 + 1);
    int written = telnetEscape(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                               out.data());
    fuzzCheck(written >= static_cast<int>(bytes.size()) && written <= static_cast<int>(bytes.size()) * 2,
              "escaping at most doubles the bytes");
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
}

static void raw(const uint8_t* data, size_t size) {
    std::string stream(reinterpret_cast<const char*>(data), size);
    std::vector<size_t> cuts;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] % 7 == 0) cuts.push_back(i);
    }
    std::string answers;
    decodeInReads(stream, cuts, answers);
}

// Reads the script's next byte (0 once it runs out).
struct Script {
    const uint8_t* data;
    size_t size, at;
};
static uint8_t next(Script& script) { return script.at < script.size ? script.data[script.at++] : 0; }

static void scripted(const uint8_t* data, size_t size) {
    Script script = {data, size, 0};
    std::string stream, expected, subContent;
    std::vector<size_t> cuts;
    while (script.at < script.size) {
        switch (next(script) % 5) {
        case 0: {  // the caller's bytes
            std::string bytes;
            for (int n = next(script) % 16; n > 0; --n) bytes += static_cast<char>(next(script));
            expected += bytes;
            stream += escaped(bytes);
            break;
        }
        case 1:  // a negotiation
            stream += static_cast<char>(telnetIac);
            stream += static_cast<char>(telnetWill + next(script) % 4);
            stream += static_cast<char>(next(script));
            break;
        case 2:  // a two-byte command (a stray SE among them)
            stream += static_cast<char>(telnetIac);
            stream += static_cast<char>(telnetSe + next(script) % 10);
            break;
        case 3: {  // a subnegotiation of up to 63 bytes, 255 doubled within
            subContent.clear();
            subContent += static_cast<char>(next(script));
            for (int n = next(script) % 64; n > 0; --n) subContent += static_cast<char>(next(script));
            stream += static_cast<char>(telnetIac);
            stream += static_cast<char>(telnetSb);
            stream += escaped(subContent);
            stream += static_cast<char>(telnetIac);
            stream += static_cast<char>(telnetSe);
            break;
        }
        default: {  // a read ends here, or a byte or two before
            size_t back = next(script) % 3;
            cuts.push_back(stream.size() >= back ? stream.size() - back : 0);
            break;
        }
        }
    }
    std::string answers;
    std::string got = decodeInReads(stream, cuts, answers);
    fuzzCheck(got == expected, "exactly the caller's bytes come through: no command byte is a key");

    std::string echoAnswers;
    std::string back = decodeInReads(escaped(expected), cuts, echoAnswers);
    fuzzCheck(back == expected, "the door's escaped output decodes to itself");
    fuzzCheck(echoAnswers.empty(), "escaped output holds no negotiation");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzSetInput(data, size);
    if (data[0] & 1) {
        scripted(data + 1, size - 1);
    } else {
        raw(data + 1, size - 1);
    }
    return 0;
}
