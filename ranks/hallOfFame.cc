/*
 * Loads, replaces and queries the closed periods kept in FAME.CLV. The queries parse the file
 * afresh at each call, through the one reader that takes a folder listing; the overloads without a
 * listing make one for that single call. A query turns a read or parse error into an empty answer,
 * so a caller that must tell a failure from an empty hall has to call the reader itself.
 */
#include "ranks/hallOfFame.h"

#include "codec/rankText.h"
#include "platform/dosFile.h"

int hallOfFameReadFile(HallOfFame& fame, std::string& problem) {
    FolderListing alone;
    return hallOfFameReadFile(alone, fame, problem);
}

int hallOfFameReadFile(FolderListing& folder, HallOfFame& fame, std::string& problem) {
    fame = HallOfFame{};
    std::string contents;
    int error = fileReadAll(folder, hallOfFameFileName, contents, rankingsFileMaxBytes);
    // The hall was reset above, so a missing file succeeds with no periods.
    if (error == fileErrorNotFound) return 0;
    if (error != 0) return error;
    RankTextFault fault;
    // Only a failed parse sets problem; a file error leaves it as the caller passed it.
    if (fameTextParse(contents, fame, fault)) return 0;
    problem = std::string(hallOfFameFileName) + " line " + std::to_string(fault.line) + ": " + fault.problem;
    return rankErrorBadScore;
}

std::string hallOfFameText(const HallOfFame& fame) { return fameTextOf(fame); }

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

std::string hallOfFamePeriodMark() {
    FolderListing alone;
    return hallOfFamePeriodMark(alone);
}

std::string hallOfFamePeriodMark(FolderListing& folder) {
    HallOfFame fame;
    std::string problem;
    if (hallOfFameReadFile(folder, fame, problem) != 0) return "";
    // With no period begun and none closed this gives " after 0", which still differs from the ""
    // of a failed read.
    return fame.periodStart + " after " + std::to_string(fame.periods.size());
}
