// The RANKS.CLV reader on any bytes. The file is read a second time here,
// plainly, to know what the reader must make of it: a score word that is not
// a whole number within 32 bits is a fault; otherwise the entries are every
// player with the score its word says, and no name or title holds a control
// byte. What is read, written back and read again is the same table: a
// name is stored in the form the next game reads and matches.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/rankText.h"
#include "fuzz/fuzzCheck.h"

struct ExpectedRanks {
    std::vector<int32_t> scores;
    bool badScore;
};

static bool isBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

// Skips one line: to the CR or LF that ends it, and an LF after a CR.
static void skipLine(const std::string& text, size_t& p) {
    while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
    if (p < text.size() && text[p] == '\r' && p + 1 < text.size() && text[p + 1] == '\n') ++p;
    if (p < text.size()) ++p;
}

static bool wholeNumber(const std::string& word, int32_t& score) {
    size_t digitsFrom = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    if (digitsFrom == word.size()) return false;
    for (size_t i = digitsFrom; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
    }
    errno = 0;
    long long value = std::strtoll(word.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
    score = static_cast<int32_t>(value);
    return true;
}

static ExpectedRanks expectedRanks(std::string text) {
    ExpectedRanks expected{{}, false};
    size_t end = text.find('\x1a');
    if (end != std::string::npos) text.resize(end);
    size_t p = 0;
    for (;;) {
        while (p < text.size() && isBlank(text[p])) ++p;
        if (p == text.size()) break;
        size_t wordEnd = p;
        while (wordEnd < text.size() && !isBlank(text[wordEnd])) ++wordEnd;
        int32_t score = 0;
        if (!wholeNumber(text.substr(p, wordEnd - p), score)) {
            expected.badScore = true;
            break;
        }
        expected.scores.push_back(score);
        p = wordEnd;
        for (int line = 0; line < 3; ++line) skipLine(text, p);
    }
    return expected;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    const std::string contents(reinterpret_cast<const char*>(data), size);
    std::vector<RankEntry> entries;
    RankTextFault fault;
    bool read = rankTextParse(contents, entries, fault);
    ExpectedRanks expected = expectedRanks(contents);
    if (expected.badScore) {
        fuzzCheck(!read, "a bad score word is a fault");
        fuzzCheck(fault.line >= 1 && !fault.problem.empty(), "the fault names its line and what is wrong");
        return 0;
    }
    fuzzCheck(read, "a file of whole-number scores is read");
    fuzzCheck(entries.size() == expected.scores.size(), "one entry per score word, every one kept");
    for (size_t i = 0; i < entries.size(); ++i) {
        fuzzCheck(entries[i].score == expected.scores[i], "each score equals the decimal text it came from");
        fuzzCheck(entries[i].name.size() <= 255, "names at most 255");
        fuzzCheck(entries[i].title.size() <= 255, "titles at most 255");
        for (const std::string* text : {&entries[i].name, &entries[i].title}) {
            for (char ch : *text) {
                fuzzCheck(static_cast<unsigned char>(ch) >= 32 && ch != 127, "no control byte in a name or title");
            }
        }
    }
    std::vector<RankEntry> again;
    fuzzCheck(rankTextParse(rankTextOf(entries), again, fault), "the written table is read again");
    fuzzCheck(again.size() == entries.size(), "the written table keeps every entry");
    for (size_t i = 0; i < again.size() && i < entries.size(); ++i) {
        fuzzCheck(again[i].score == entries[i].score && again[i].name == entries[i].name &&
                      again[i].title == entries[i].title,
                  "each entry reads back as it was written");
    }
    return 0;
}
