// The rankings loader on any RANKS.CLV. The file is read a second time here,
// plainly, to know what the loader must make of it: a score word that is not
// a whole number within 32 bits ends the program with the bad-score code;
// otherwise the table holds every entry with the score its word says, and
// no name or title holds a control byte. The table written back as a save
// writes it and read again is the same table: every name is stored in the
// form it is matched in.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzzSupport.h"
#include "game/rankings.h"
#include "platform/fake/fakePlatform.h"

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
    fuzzStartRemoteDoor();
    clearRankings();
    const std::string contents = fuzzText(data, size);
    fakeSetFile("RANKS.CLV", contents);
    int exitCode = -1;
    try {
        loadRankings();
    } catch (const FakeProgramExit& exit) {
        exitCode = exit.code;
    }
    ExpectedRanks expected = expectedRanks(contents);
    if (expected.badScore) {
        fuzzCheck(exitCode == rankErrorBadScore, "a bad score word ends the program with its code");
        return 0;
    }
    fuzzCheck(exitCode == -1, "a file of whole-number scores loads");
    fuzzCheck(rankTable.size() == expected.scores.size(), "one entry per score word, every one kept");
    for (size_t i = 0; i < rankTable.size(); ++i) {
        fuzzCheck(rankTable[i].score == expected.scores[i],
                  "each score equals the decimal text it came from");
        fuzzCheck(rankTable[i].name.size() <= 255, "names at most 255");
        fuzzCheck(rankTable[i].title.size() <= 255, "titles at most 255");
        for (const std::string* text : {&rankTable[i].name, &rankTable[i].title}) {
            for (char ch : *text) {
                fuzzCheck(static_cast<unsigned char>(ch) >= 32 && ch != 127, "no control byte in a name or title");
            }
        }
    }
    const std::vector<RankEntry> loaded = rankTable;
    fakeSetFile("RANKS.CLV", rankFileText(loaded));
    clearRankings();
    bool reloaded = true;
    try {
        loadRankings();
    } catch (const FakeProgramExit&) {
        reloaded = false;
    }
    fuzzCheck(reloaded, "a saved table loads");
    fuzzCheck(rankTable.size() == loaded.size(), "a saved table reads back whole");
    for (size_t i = 0; i < rankTable.size() && i < loaded.size(); ++i) {
        fuzzCheck(rankTable[i].name == loaded[i].name && rankTable[i].title == loaded[i].title,
                  "a stored name and title read back as they were stored");
        fuzzCheck(rankFind(rankTable, loaded[i].name) >= 0, "a stored name is found on the next read");
    }
    return 0;
}
