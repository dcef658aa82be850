#include "ranks/bulletin.h"

#include <vector>

#include "codec/outsideText.h"
#include "codec/textUtil.h"
#include "door/log/doorLog.h"
#include "league/leagueGame.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "platform/logFile.h"
#include "platform/standardOutput.h"
#include "program/programFail.h"
#include "program/programInfo.h"
#include "ranks/hallOfFame.h"
#include "ranks/leagueWeb.h"
#include "ranks/rankingsJson.h"
#include "ranks/rankingsPage.h"

static const size_t lineWidth = 79;
static const size_t nameWidth = 30;

// The SGR sequences of the ANSI file.
static const char* const colourReset = "\x1b[0m";
static const char* const colourHeading = "\x1b[1;33m";   // bright yellow
static const char* const colourSubheading = "\x1b[0;36m"; // cyan
static const char* const colourColumns = "\x1b[1;37m";   // bright white
static const char* const colourRule = "\x1b[0;36m";
static const char* const colourPlace = "\x1b[0;37m";     // light grey
static const char* const colourScore = "\x1b[1;33m";
static const char* const colourName = "\x1b[1;36m";      // bright cyan
static const char* const colourTitle = "\x1b[0;32m";     // green

// One run of text in one colour; a line is a few of them.
struct BulletinCell {
    const char* colour;
    std::string text;
};
using BulletinLine = std::vector<BulletinCell>;

static std::string padLeft(const std::string& text, size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

static std::string padRight(const std::string& text, size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

static BulletinLine centred(const char* colour, const std::string& text) {
    return {{colour, std::string((80 - text.size()) / 2, ' ') + text}};
}

// Place, score, name and title; the title is cut where the line would pass
// the last column.
static BulletinLine rankLine(int place, const RankEntry& entry) {
    BulletinLine line{{colourPlace, "  " + padLeft(std::to_string(place) + ".", 5)},
                      {colourScore, padLeft(numberText(entry.score), 9)},
                      {colourName, "     " + padRight(outsideTextMarked(entry.name.substr(0, nameWidth)), nameWidth)},
                      {colourTitle, outsideTextMarked(entry.title)}};
    size_t used = 0;
    for (size_t i = 0; i + 1 < line.size(); ++i) used += line[i].text.size();
    std::string& title = line.back().text;
    title = used < lineWidth ? title.substr(0, lineWidth - used) : "";
    return line;
}

// The hall of fame's periods, newest first, by their winners; nothing when
// no period has closed.
static const size_t fameShownPeriods = 10;

static void addHallOfFame(std::vector<BulletinLine>& lines, const std::vector<HallOfFamePeriod>& periods) {
    if (periods.empty()) return;
    lines.push_back({});
    lines.push_back(centred(colourSubheading, "Hall of Fame"));
    lines.push_back({});
    lines.push_back({{colourColumns, "  Closed        Winner                            Score  Title"}});
    lines.push_back({{colourRule, "  ------        ------                            -----  -----"}});
    for (size_t i = 0; i < periods.size() && i < fameShownPeriods; ++i) {
        if (periods[i].top.empty()) continue;
        const RankEntry& winner = periods[i].top.front();
        BulletinLine line{{colourPlace, "  " + padRight(outsideTextMarked(periods[i].closedOn.substr(0, hallOfFameShownDayWidth)), 14)},
                          {colourName, padRight(outsideTextMarked(winner.name.substr(0, nameWidth)), nameWidth)},
                          {colourScore, padLeft(numberText(winner.score), 9)},
                          {colourTitle, "  " + outsideTextMarked(winner.title)}};
        std::string& title = line.back().text;
        title = title.substr(0, lineWidth - (2 + 14 + nameWidth + 9));
        lines.push_back(line);
    }
}

// The league's top players across its boards, when the board is in one.
static void addLeague(std::vector<BulletinLine>& lines, const std::string& leagueName,
                      const std::vector<LeagueRow>& rows) {
    if (leagueName.empty()) return;
    lines.push_back({});
    lines.push_back(centred(colourSubheading, "League " + leagueName));
    lines.push_back({});
    lines.push_back({{colourColumns, "  Place    Score     Name                          Board"}});
    lines.push_back({{colourRule, "  -----    -----     ----                          -----"}});
    for (size_t i = 0; i < rows.size(); ++i) {
        BulletinLine line{{colourPlace, "  " + padLeft(std::to_string(i + 1) + ".", 5)},
                          {colourScore, padLeft(numberText(rows[i].score), 9)},
                          {colourName, "     " + padRight(outsideTextMarked(rows[i].name.substr(0, nameWidth)), nameWidth)},
                          {colourTitle, outsideTextMarked(rows[i].boardName).substr(0, lineWidth - (7 + 9 + 5 + nameWidth))}};
        lines.push_back(line);
    }
    if (rows.empty()) lines.push_back({{colourPlace, "  No board of the league has sent its scores yet."}});
}

static std::vector<BulletinLine> bulletinLines(const RankEntry* entries, int count,
                                               const std::vector<HallOfFamePeriod>& hallOfFame) {
    std::vector<BulletinLine> lines;
    lines.push_back({});
    lines.push_back(centred(colourHeading, "Clayvorantis"));
    lines.push_back(centred(colourSubheading, "V A Z A D O D A D E D U     Rankings"));
    lines.push_back({});
    lines.push_back({{colourColumns, "  Place    Score     Name                          Title"}});
    lines.push_back({{colourRule, "  -----    -----     ----                          -----"}});
    for (int i = 0; i < count; ++i) lines.push_back(rankLine(i + 1, entries[i]));
    if (count == 0) lines.push_back({{colourPlace, "  No one has played yet."}});
    addHallOfFame(lines, hallOfFame);
    std::string leagueName;
    std::vector<LeagueRow> leagueRows = leagueTopRows(leagueShownRows, leagueName);
    addLeague(lines, leagueName, leagueRows);
    lines.push_back({});
    return lines;
}

// The line's end never carries blanks: the cells after the last visible
// character are dropped and that cell is cut after it.
static void trimEnd(BulletinLine& line) {
    while (!line.empty()) {
        std::string& text = line.back().text;
        size_t last = text.find_last_not_of(' ');
        if (last != std::string::npos) {
            text.erase(last + 1);
            return;
        }
        line.pop_back();
    }
}

// Both files are one rendering of the lines: the ANSI file sends a colour
// only where it changes and starts and ends in the terminal's default
// colours; the plain file leaves the colours out.
static std::string rendered(const RankEntry* entries, int count, const std::vector<HallOfFamePeriod>& hallOfFame,
                            bool coloured) {
    std::string out = coloured ? colourReset : "";
    std::string current = colourReset;
    for (BulletinLine& line : bulletinLines(entries, count, hallOfFame)) {
        trimEnd(line);
        for (const BulletinCell& cell : line) {
            if (coloured && cell.colour != current) out += cell.colour;
            current = cell.colour;
            out += cell.text;
        }
        out += "\r\n";
    }
    return coloured ? out + colourReset : out;
}

std::string bulletinPlainText(const RankEntry* entries, int count) {
    return rendered(entries, count, hallOfFameRead(), false);
}

std::string bulletinAnsiText(const RankEntry* entries, int count) {
    return rendered(entries, count, hallOfFameRead(), true);
}

static std::string pathIn(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The four files' names and contents, in the order they are written.
struct BulletinFile {
    const char* name;
    std::string contents;
};

static std::string bulletinBoard;

void bulletinSetBoardName(const std::string& name) { bulletinBoard = name; }

static std::vector<BulletinFile> bulletinFiles(const RankEntry* entries, int count,
                                               const std::vector<HallOfFamePeriod>& hallOfFame) {
    LogDateTime now{};
    logDateTimeNow(now);
    std::vector<BulletinFile> files{
        {bulletinPlainName, rendered(entries, count, hallOfFame, false)},
        {bulletinAnsiName, rendered(entries, count, hallOfFame, true)},
        {rankingsPageName, rankingsPageText(entries, count, hallOfFame, bulletinBoard, now, systemVersion)},
        {rankingsJsonName, rankingsJsonText(entries, count, hallOfFame, now, systemVersion)}};
    std::string leagueName;
    std::vector<LeagueRow> leagueRows = leagueTopRows(leagueShownRows, leagueName);
    if (!leagueName.empty()) {
        files[2].contents = leaguePageWith(files[2].contents, leaguePageSection(leagueName, leagueRows));
        files[3].contents = leagueJsonWith(files[3].contents, leagueJsonMember(leagueName, leagueRows));
    }
    return files;
}

int bulletinWrite(const std::string& folder, const RankEntry* entries, int count,
                  const std::vector<HallOfFamePeriod>& hallOfFame, std::string& failedName) {
    for (const BulletinFile& file : bulletinFiles(entries, count, hallOfFame)) {
        const std::string path = pathIn(folder, file.name);
        int error = fileReplace(path, file.contents);
        if (error != 0) {
            failedName = path;
            return error;
        }
    }
    return 0;
}

// A file that cannot be replaced keeps its old contents, and the log says so.
static int refreshOne(FolderListing& folder, const char* name, const std::string& contents) {
    int error = fileReplace(folder, name, contents);
    if (error != 0) {
        doorLogEvent(std::string(name) + ": cannot be written, " + doorLogFileError(error) + "; the old bulletin is kept");
    }
    return error;
}

int bulletinRefresh(const RankEntry* entries, int count) {
    FolderListing folder;
    return bulletinRefresh(folder, entries, count);
}

int bulletinRefresh(FolderListing& folder, const RankEntry* entries, int count) {
    // Only the files the sysop has put in the folder are kept up to date, so
    // on a board with none of them a save makes none of their texts.
    static const char* const published[] = {bulletinPlainName, bulletinAnsiName, rankingsPageName, rankingsJsonName};
    bool anyThere = false;
    for (const char* name : published) {
        // Replacements that a killed save interrupted; the caller holds the lock.
        fileRemoveLeftovers(folder, name);
        if (fileCanRead(folder, name)) anyThere = true;
    }
    if (!anyThere) return 0;
    const std::vector<HallOfFamePeriod> hallOfFame = hallOfFameRead(folder);
    int error = 0;
    for (const BulletinFile& file : bulletinFiles(entries, count, hallOfFame)) {
        if (!fileCanRead(folder, file.name)) continue;
        int fileError = refreshOne(folder, file.name, file.contents);
        if (error == 0) error = fileError;
    }
    return error;
}

[[noreturn]] static void fail(const std::string& message, int error) {
    programFail("rangedoor", message + " (error " + std::to_string(error) + ")", error);
}

void bulletinCommand(const std::string& folder) {
    // Under the lock no save of another node falls between the read and the
    // writes, so the files never show an older table than RANKS.CLV holds.
    FileLock lock{};
    int error = fileLock(rankingsFileName, lock);
    if (error != 0) fail("can't lock the door folder", error);
    FolderListing doorFolder;
    RankFile file;
    rankFileRead(doorFolder, file, false);
    error = file.error;
    size_t held = file.entries.size();
    int count = held < static_cast<size_t>(rankCapacity) ? static_cast<int>(held) : rankCapacity;
    std::string failedName;
    const std::vector<HallOfFamePeriod> hallOfFame = hallOfFameRead(doorFolder);
    if (error == 0) error = bulletinWrite(folder, file.entries.data(), count, hallOfFame, failedName);
    fileUnlock(lock);
    if (error != 0 && failedName.empty()) {
        fail(error == rankErrorBadScore ? rankFileReason(file) : "can't read " + std::string(rankingsFileName), error);
    }
    if (error != 0) fail("can't write " + failedName + "; the old file is unchanged", error);
    standardOutputWrite("Wrote " + pathIn(folder, bulletinPlainName) + ", " + pathIn(folder, bulletinAnsiName) + ", " +
                        pathIn(folder, rankingsPageName) + " and " + pathIn(folder, rankingsJsonName) + " (" +
                        rankHoldsText(held) + ")\n");
    exitProgram(0);
}
