/*
 * Converts rankings and the hall of fame between file bytes and records. Rankings come from a
 * moving reader, a score word and then whole lines, while the hall is split into lines first and
 * walked by index. Names, titles and days pass through outsideTextClean both when read and when
 * written. A failed read reports a line number and a problem.
 */
#include "codec/rankText.h"

#include <utility>

#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "codec/textUtil.h"

// The line (from 1) on which position `at` of the text lies: CR, LF and
// CR LF each end one line.
static int lineNumberAt(const std::string& text, size_t at) {
    int line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) ++line;
    }
    return line;
}

// Empty, or what is wrong with the score's word.
static std::string parseScore(const std::string& word, int32_t& score) {
    switch (wholeNumberFromText(word, score)) {
    case WholeNumberFault::none: return "";
    case WholeNumberFault::notWhole: return "is not a whole number";
    case WholeNumberFault::outOfRange: break;
    }
    return "is out of range (-2147483648 to 2147483647)";
}

bool rankTextParse(const std::string& bytes, std::vector<RankEntry>& entries, RankTextFault& fault) {
    entries.clear();
    fault = RankTextFault{};
    DosTextReader reader;
    dosTextOpen(reader, bytes);
    while (dosTextSkipBlanks(reader)) {
        // Taken after the blanks are skipped and before the word is read, so a fault names the
        // line on which the word starts.
        size_t wordStart = reader.position;
        std::string word = dosTextReadWord(reader);
        int32_t score = 0;
        std::string wrong = parseScore(word, score);
        if (!wrong.empty()) {
            fault.line = lineNumberAt(reader.data, wordStart);
            // The line, never its bytes: RANKS.CLV may be a link to a file
            // that is no one's to read but root's.
            fault.problem = "the score " + wrong;
            return false;
        }
        // Drops what is left of the score's line, which would otherwise be taken for the name.
        dosTextReadLine(reader);
        RankEntry entry{score, outsideTextClean(dosTextReadLine(reader)), ""};
        entry.title = outsideTextClean(dosTextReadLine(reader));
        entries.push_back(std::move(entry));
    }
    return true;
}

std::string rankTextOf(const std::vector<RankEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size() * 3);
    for (const RankEntry& entry : entries) {
        lines.push_back(numberText(entry.score));
        // A line end left in a name would make four lines of the entry, and on reading the title
        // would be parsed as the next score.
        lines.push_back(outsideTextClean(entry.name));
        lines.push_back(outsideTextClean(entry.title));
    }
    return dosTextJoin(lines);
}

static bool wholeNumberLine(const std::string& line, int32_t& value) {
    return wholeNumberFromText(line, value) == WholeNumberFault::none;
}

bool fameTextParse(const std::string& bytes, HallOfFame& fame, RankTextFault& fault) {
    fame = HallOfFame{};
    fault = RankTextFault{};
    std::vector<std::string> lines = dosTextAllLines(bytes);
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) lines.pop_back();
    size_t at = 0;
    auto bad = [&](const std::string& what) {
        fault.line = static_cast<int>(at + 1);
        fault.problem = what;
        fame = HallOfFame{};
        return false;
    };
    if (at < lines.size()) fame.periodStart = outsideTextClean(lines[at++]);
    while (at < lines.size()) {
        HallOfFamePeriod period;
        period.closedOn = outsideTextClean(lines[at++]);
        int32_t count = 0;
        if (at >= lines.size() || !wholeNumberLine(lines[at], count) || count < 0 || count > hallOfFameTopCount) {
            return bad("the count of players is not a whole number from 0 to 10");
        }
        ++at;
        for (int32_t i = 0; i < count; ++i) {
            RankEntry entry{0, "", ""};
            if (at >= lines.size() || !wholeNumberLine(lines[at], entry.score)) {
                return bad("the score is not a whole number");
            }
            ++at;
            // An empty last title is removed with the blank lines at the end, so a missing name or
            // title reads as empty and is no fault.
            entry.name = at < lines.size() ? outsideTextClean(lines[at]) : "";
            ++at;
            entry.title = at < lines.size() ? outsideTextClean(lines[at]) : "";
            ++at;
            period.top.push_back(entry);
        }
        fame.periods.push_back(period);
    }
    return true;
}

std::string fameTextOf(const HallOfFame& fame) {
    std::vector<std::string> lines{outsideTextClean(fame.periodStart)};
    for (const HallOfFamePeriod& period : fame.periods) {
        lines.push_back(outsideTextClean(period.closedOn));
        // A period of 12 players is written as the count 10 and its first ten, since fameTextParse
        // refuses a larger count.
        size_t count = period.top.size() < static_cast<size_t>(hallOfFameTopCount) ? period.top.size()
                                                                                   : hallOfFameTopCount;
        lines.push_back(std::to_string(count));
        for (size_t i = 0; i < count; ++i) {
            lines.push_back(numberText(period.top[i].score));
            lines.push_back(outsideTextClean(period.top[i].name));
            lines.push_back(outsideTextClean(period.top[i].title));
        }
    }
    return dosTextJoin(lines);
}
