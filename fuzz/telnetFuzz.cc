// The telnet decoder of the caller's line over any bytes. The first byte
// chooses how the rest is read:
//   even  the bytes are what a caller sends, cut into reads at the places
//         the bytes themselves pick; the decoder must give no more than one
//         byte beyond what it was given, answer only in whole, well-formed
//         negotiations, and give the same whether the bytes come in one
//         read or in many
//   odd   the bytes are a script that builds a telnet stream of the
//         caller's bytes (255 doubled) mixed with negotiations, two-byte
//         commands and subnegotiations (some thousands of bytes long), cut
//         into reads anywhere, even inside a command, and possibly a 255
//         before a byte that is no command, after which the line carries no
//         telnet and every byte is the caller's; what the decoder yields must
//         be exactly the caller's bytes, so that no byte of a command ever
//         becomes a key, and each option's side is answered at most once
//         for each change the caller asks. The caller's bytes escaped as the
//         door escapes its output must also decode to themselves, with no
//         answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/telnet.h"
#include "fuzz/fuzzCheck.h"

static void checkAnswers(const std::string& answers) {
    fuzzCheck(answers.size() % 3 == 0, "answers are whole negotiations");
    for (size_t i = 0; i + 2 < answers.size(); i += 3) {
        uint8_t verb = static_cast<uint8_t>(answers[i + 1]);
        fuzzCheck(static_cast<uint8_t>(answers[i]) == telnetIac, "an answer starts with IAC");
        fuzzCheck(verb >= telnetWill && verb <= telnetDont, "an answer is WILL, WONT, DO or DONT");
    }
}

static void checkState(const TelnetState& state) {
    for (int option = 0; option < 256; ++option) {
        bool doorMay = option == telnetOptionEcho || option == telnetOptionSuppressGoAhead ||
                       option == telnetOptionBinary;
        bool callerMay = option == telnetOptionSuppressGoAhead || option == telnetOptionBinary;
        fuzzCheck(doorMay || state.doorSide[option] != TelnetOption::on, "the door takes only its own options");
        fuzzCheck(callerMay || state.callerSide[option] != TelnetOption::on,
                  "the caller gets only the options the door lets it");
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
        fuzzCheck(kept >= 0 && kept <= count + 1, "a read yields no more than one byte beyond what it had");
        data.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(kept));
        checkState(state);
        from = end;
    }
    checkAnswers(answers);
    return data;
}

static std::string escaped(const std::string& bytes) {
    TelnetState state;
    telnetReset(state);
    std::vector<uint8_t> out(bytes.size() * 2 + 1);
    int written = telnetEscape(state, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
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
    std::string answers, wholeAnswers;
    std::string inReads = decodeInReads(stream, cuts, answers);
    std::string whole = decodeInReads(stream, {}, wholeAnswers);
    fuzzCheck(inReads == whole && answers == wholeAnswers, "the reads' cuts change nothing");
}

// Reads the script's next byte (0 once it runs out).
struct Script {
    const uint8_t* data;
    size_t size, at;
};
static uint8_t next(Script& script) { return script.at < script.size ? script.data[script.at++] : 0; }

// The caller's requests for one side of each option (0 DO/DONT, the door's
// side; 1 WILL/WONT, the caller's), and the answers the door gave for it.
struct Asked {
    int changes[2][256];
    int lastVerb[2][256];
};

static int sideOf(uint8_t verb) { return verb == telnetDo || verb == telnetDont ? 0 : 1; }

static void noteRequest(Asked& asked, uint8_t verb, uint8_t option) {
    int side = sideOf(verb);
    if (asked.lastVerb[side][option] != verb) ++asked.changes[side][option];
    asked.lastVerb[side][option] = verb;
}

// Each answer is the door's side (WILL, WONT) or the caller's (DO, DONT);
// no side of an option is answered more often than the caller changed its
// request for it.
static void checkAnswersPerChange(const Asked& asked, const std::string& answers) {
    int answered[2][256] = {};
    for (size_t i = 0; i + 2 < answers.size(); i += 3) {
        uint8_t verb = static_cast<uint8_t>(answers[i + 1]);
        uint8_t option = static_cast<uint8_t>(answers[i + 2]);
        int side = verb == telnetWill || verb == telnetWont ? 0 : 1;
        ++answered[side][option];
        fuzzCheck(answered[side][option] <= asked.changes[side][option],
                  "an option is answered at most once for each change asked");
    }
}

static void scripted(const uint8_t* data, size_t size) {
    Script script = {data, size, 0};
    std::string stream, expected, subContent;
    std::vector<size_t> cuts;
    Asked asked = {};
    bool noTelnet = false;
    // After the line showed it carries no telnet, every byte is the caller's.
    auto send = [&](const std::string& bytes) {
        stream += bytes;
        if (noTelnet) expected += bytes;
    };
    while (script.at < script.size) {
        switch (next(script) % 6) {
        case 0: {  // the caller's bytes
            std::string bytes;
            for (int n = next(script) % 16; n > 0; --n) bytes += static_cast<char>(next(script));
            if (noTelnet) {
                send(bytes);
            } else {
                expected += bytes;
                stream += escaped(bytes);
            }
            break;
        }
        case 1: {  // a negotiation
            uint8_t verb = static_cast<uint8_t>(telnetWill + next(script) % 4);
            uint8_t option = next(script);
            if (!noTelnet) noteRequest(asked, verb, option);
            send(std::string{static_cast<char>(telnetIac), static_cast<char>(verb), static_cast<char>(option)});
            break;
        }
        case 2:  // a two-byte command (a stray SE among them)
            send(std::string{static_cast<char>(telnetIac), static_cast<char>(telnetSe + next(script) % 10)});
            break;
        case 3: {  // a subnegotiation, 255 doubled within: short, or up to 8 KB
            subContent.clear();
            subContent += static_cast<char>(next(script));
            int length = next(script);
            if (length & 0x80) length = (length & 0x7F) * 64;
            for (int n = length; n > 0; --n) subContent += static_cast<char>(next(script));
            send(std::string{static_cast<char>(telnetIac), static_cast<char>(telnetSb)} + escaped(subContent) +
                 std::string{static_cast<char>(telnetIac), static_cast<char>(telnetSe)});
            break;
        }
        case 4:  // the line shows it carries no telnet: a 255, then a byte below 240
            if (!noTelnet) {
                std::string shown{static_cast<char>(telnetIac), static_cast<char>(next(script) % telnetSe)};
                stream += shown;
                expected += shown;
                noTelnet = true;
            }
            break;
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
    checkAnswersPerChange(asked, answers);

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
