#include "ranks/rankingsReset.h"

#include <cstdio>

#include "codec/screen.h"
#include "codec/textUtil.h"
#include "codec/yesNo.h"
#include "door/io/doorOutput.h"
#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorState.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"
#include "program/programFail.h"
#include "ranks/bulletin.h"
#include "ranks/hallOfFame.h"
#include "ranks/rankFile.h"
#include "ranks/sysopAnswer.h"

std::string resetDayText(const LogDateTime& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back, counted in 400-year eras of 146097 days that begin on 1 March.
static int64_t daysFromDate(int year, int month, int day) {
    int64_t y = month <= 2 ? year - 1 : year;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yearOfEra = y - era * 400;
    int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

static LogDateTime dateFromDays(int64_t days) {
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return LogDateTime{year, month, day, 0, 0, 0};
}

std::string resetPeriodStart(uint8_t period, const LogDateTime& today) {
    if (period == resetMonthly) return resetDayText(LogDateTime{today.year, today.month, 1, 0, 0, 0});
    if (period != resetWeekly) return resetDayText(today);
    int64_t days = daysFromDate(today.year, today.month, today.day);
    // 1970-01-01 was a Thursday, three days after a Monday.
    int64_t sinceMonday = ((days + 3) % 7 + 7) % 7;
    return resetDayText(dateFromDays(days - sinceMonday));
}

// A reset today that wrote the hall of fame but could not empty RANKS.CLV
// left the period closed with these very players: made again, it empties
// RANKS.CLV without closing the period a second time.
static bool alreadyClosed(const HallOfFame& fame, const std::vector<RankEntry>& entries, const std::string& day,
                          const std::string& periodStart) {
    if (fame.periods.empty() || fame.periodStart != periodStart || fame.periods.front().closedOn != day) return false;
    const std::vector<RankEntry>& top = fame.periods.front().top;
    size_t count = entries.size() < static_cast<size_t>(hallOfFameTopCount) ? entries.size() : hallOfFameTopCount;
    if (top.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (top[i].score != entries[i].score || top[i].name != entries[i].name || top[i].title != entries[i].title) {
            return false;
        }
    }
    return true;
}

static void resetLocked(FolderListing& folder, const LogDateTime& today, const std::string& periodStart,
                        bool onlyWhenDue, ResetOutcome& outcome) {
    HallOfFame fame;
    std::string problem;
    int error = hallOfFameReadFile(folder, fame, problem);
    if (error != 0) {
        outcome.error = error;
        outcome.reason = problem.empty() ? std::string(hallOfFameFileName) + ": " + doorLogFileError(error) : problem;
        return;
    }
    if (onlyWhenDue && fame.periodStart == periodStart) return;
    const HallOfFame before = fame;
    // A start after the day's period was written under a clock set wrong:
    // held to, it would stop every reset until that day came. The period
    // is taken to have begun now, and ends at the next real period's start.
    if (onlyWhenDue && fame.periodStart > periodStart) outcome.futureStart = fame.periodStart;
    if (onlyWhenDue && (fame.periodStart.empty() || fame.periodStart > periodStart)) {
        // The first game under the word: the table so far is this period's.
        fame.periodStart = periodStart;
        outcome.error = hallOfFameWriteFile(folder, fame);
        if (outcome.error != 0) outcome.reason = std::string(hallOfFameFileName) + " cannot be written: " + doorLogFileError(outcome.error);
        return;
    }
    RankFile ranks;
    rankFileRead(folder, ranks, true);
    if (ranks.error != 0) {
        outcome.error = ranks.error;
        outcome.reason = rankFileReason(ranks);
        return;
    }
    outcome.players = ranks.entries.size();
    if (!ranks.entries.empty() && !alreadyClosed(fame, ranks.entries, resetDayText(today), periodStart)) {
        HallOfFamePeriod closed{resetDayText(today), {}};
        for (size_t i = 0; i < ranks.entries.size() && i < static_cast<size_t>(hallOfFameTopCount); ++i) {
            closed.top.push_back(ranks.entries[i]);
        }
        fame.periods.insert(fame.periods.begin(), closed);
    }
    fame.periodStart = periodStart;
    error = hallOfFameWriteFile(folder, fame);
    if (error != 0) {
        outcome.error = error;
        outcome.reason = std::string(hallOfFameFileName) + " cannot be written: " + doorLogFileError(error);
        return;
    }
    error = fileReplace(folder, rankingsFileName, "");
    if (error != 0) {
        outcome.error = error;
        outcome.reason = std::string(rankingsFileName) + " cannot be written: " + doorLogFileError(error);
        int restoreError = hallOfFameWriteFile(folder, before);
        if (restoreError != 0) {
            outcome.halfDone = true;
            outcome.reason += "; " + std::string(hallOfFameFileName) + " holds the closed period and cannot be put back: " +
                              doorLogFileError(restoreError);
        }
        return;
    }
    outcome.moved = true;
    // The bulletin's files that exist show the empty table and the new
    // period's place in the hall of fame; one that cannot be written keeps
    // its old contents.
    bulletinRefresh(folder, nullptr, 0);
}

void rankingsReset(const LogDateTime& today, const std::string& periodStart, bool onlyWhenDue, ResetOutcome& outcome) {
    outcome = ResetOutcome{0, "", false, 0, false, ""};
    FileLock lock{};
    int error = fileLock(rankingsFileName, lock);
    if (error != 0) {
        outcome.error = rankLockFailureCode(error);
        outcome.reason = std::string(rankingsFileName) + ": the lock cannot be had, " + doorLogFileError(error);
        return;
    }
    // Writers killed in the middle of a replacement left their temporary
    // files; none of ours is writing while the lock is held. One listing
    // serves the sweeps and every name the reset looks up.
    FolderListing folder;
    fileRemoveLeftovers(folder, rankingsFileName);
    fileRemoveLeftovers(folder, hallOfFameFileName);
    resetLocked(folder, today, periodStart, onlyWhenDue, outcome);
    fileUnlock(lock);
}

static std::string movedText(size_t players) {
    return "the rankings' " + numberText(static_cast<int32_t>(players)) +
           (players == 1 ? " player" : " players") + " went into the hall of fame (" + hallOfFameFileName + "); " +
           rankingsFileName + " starts empty";
}

void rankingsResetIfDue() {
    if (doorState.rankingsReset == resetOff) return;
    LogDateTime today;
    logDateTimeNow(today);
    ResetOutcome outcome;
    rankingsReset(today, resetPeriodStart(doorState.rankingsReset, today), true, outcome);
    if (outcome.error != 0) {
        doorWriteLine("Sorry, the rankings cannot be read, so the game cannot go on.");
        screenWriteText(outcome.reason);
        screenNewLine();
        doorLogError(outcome.reason);
        exitProgram(outcome.error);
    }
    if (!outcome.futureStart.empty()) {
        doorLogEvent(std::string(hallOfFameFileName) + " said the period began " + outcome.futureStart +
                     ", a day still to come (a clock once set wrong): the period is taken to begin " +
                     resetPeriodStart(doorState.rankingsReset, today));
    }
    if (outcome.moved) doorLogEvent("a new period: " + movedText(outcome.players));
}

[[noreturn]] static void resetFailed(const ResetOutcome& outcome) {
    std::string what = outcome.halfDone ? "the period is closed but its players are still in RANKS.CLV; a /RESET "
                                          "made again empties it without closing the period twice"
                                        : "nothing was reset";
    programFail("rangedoor", doorLogWithCode(outcome.reason + "; " + what, outcome.error), outcome.error);
}

// The question on the sysop's terminal; true for Y.
static bool sysopConfirms() {
    if (!terminalStart()) {
        programFail("rangedoor", "/RESET asks on a terminal; \"rangedoor /RESET YES\" resets without asking",
                    exitNoTerminal);
    }
    RankFile ranks;
    rankFileRead(ranks, true);
    screenClearWindow();
    screenWriteText("  " + std::string(rankingsFileName) + " holds " + rankHoldsText(ranks.entries.size()) + ".");
    screenNewLine();
    screenNewLine();
    screenWriteText("  Move them into the hall of fame and start empty rankings (y/n)? ");
    uint8_t key = sysopYesNoKey();
    screenWriteChar(key);
    screenNewLine();
    return yesNoAnswer(key) == 'Y';
}

void rankingsResetCommand(const std::string& answer) {
    bool confirmed = upperCase(answer) == "YES";
    if (!confirmed) {
        screenReset(25);
        confirmed = sysopConfirms();
        if (!confirmed) {
            screenWriteText("  Nothing was reset.");
            screenNewLine();
            terminalStop();
            exitProgram(0);
        }
        terminalStop();
    }
    LogDateTime today;
    logDateTimeNow(today);
    ResetOutcome outcome;
    rankingsReset(today, resetDayText(today), false, outcome);
    if (outcome.error != 0) resetFailed(outcome);
    std::string text = movedText(outcome.players);
    text[0] = static_cast<char>(text[0] - 32);
    standardOutputWrite(text + ".\n");
    exitProgram(0);
}
