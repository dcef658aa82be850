#include "ranks/hallOfFame.h"

#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "console/textUtil.h"
#include "platform/dosFile.h"

static bool wholeNumberLine(const std::string& line, int32_t& value) {
    return wholeNumberFromText(line, value) == WholeNumberFault::none;
}

int hallOfFameReadFile(HallOfFame& fame, std::string& problem) {
    FolderListing alone;
    return hallOfFameReadFile(alone, fame, problem);
}

int hallOfFameReadFile(FolderListing& folder, HallOfFame& fame, std::string& problem) {
    fame = HallOfFame{};
    std::string contents;
    int error = fileReadAll(folder, hallOfFameFileName, contents, rankingsFileMaxBytes);
    if (error == fileErrorNotFound) return 0;
    if (error != 0) return error;
    std::vector<std::string> lines = dosTextAllLines(contents);
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos) lines.pop_back();
    size_t at = 0;
    auto bad = [&](const std::string& what) {
        problem = std::string(hallOfFameFileName) + " line " + std::to_string(at + 1) + ": " + what;
        fame = HallOfFame{};
        return rankErrorBadScore;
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
            if (at >= lines.size() || !wholeNumberLine(lines[at], entry.score)) return bad("the score is not a whole number");
            ++at;
            entry.name = at < lines.size() ? outsideTextClean(lines[at]) : "";
            ++at;
            entry.title = at < lines.size() ? outsideTextClean(lines[at]) : "";
            ++at;
            period.top.push_back(entry);
        }
        fame.periods.push_back(period);
    }
    return 0;
}

std::string hallOfFameText(const HallOfFame& fame) {
    std::vector<std::string> lines{outsideTextClean(fame.periodStart)};
    for (const HallOfFamePeriod& period : fame.periods) {
        lines.push_back(outsideTextClean(period.closedOn));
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

int hallOfFameWriteFile(const HallOfFame& fame) { return fileReplace(hallOfFameFileName, hallOfFameText(fame)); }

int hallOfFameWriteFile(FolderListing& folder, const HallOfFame& fame) {
    return fileReplace(folder, hallOfFameFileName, hallOfFameText(fame));
}

std::vector<HallOfFamePeriod> hallOfFameRead() {
    FolderListing alone;
    return hallOfFameRead(alone);
}

std::vector<HallOfFamePeriod> hallOfFameRead(FolderListing& folder) {
    HallOfFame fame;
    std::string problem;
    if (hallOfFameReadFile(folder, fame, problem) != 0) return {};
    return fame.periods;
}

std::string hallOfFamePeriodStart() {
    FolderListing alone;
    return hallOfFamePeriodStart(alone);
}

std::string hallOfFamePeriodStart(FolderListing& folder) {
    HallOfFame fame;
    std::string problem;
    if (hallOfFameReadFile(folder, fame, problem) != 0) return "";
    return fame.periodStart;
}
