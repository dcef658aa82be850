// The rankings' periods: a reset moves the table's best into the hall of
// fame (FAME.CLV) and starts an empty RANKS.CLV, by the sysop's /RESET or by
// the first game of a new week or month (the control file's RESET).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/logFile.h"

// "YYYY-MM-DD".
std::string resetDayText(const LogDateTime& day);
// The day the period holding `today` began: the Monday of its week
// (resetWeekly), the first of its month (resetMonthly), today (resetOff).
std::string resetPeriodStart(uint8_t period, const LogDateTime& today);

// What a reset did.
struct ResetOutcome {
    int error;           // 0, or the code the door ends with
    std::string reason;  // why it failed, for the sysop
    bool moved;          // the table went into the hall of fame
    size_t players;      // players RANKS.CLV held
    // The hall of fame holds the closed period but RANKS.CLV still holds its
    // players: neither file could be put back as the other.
    bool halfDone;
    // The period start the hall of fame gave, when it was a day still to
    // come (a clock once set wrong); it was replaced by the real one.
    std::string futureStart;
};

// Under the rankings lock, so that no save falls between the move and the
// new file and two nodes at the turn of a period make one reset: when
// `onlyWhenDue`, nothing happens unless the hall of fame's period began
// before `periodStart` (a folder the word has never seen, or one whose period
// begins on a day to come, only records the period); otherwise the reset is
// made. The hall of fame is written first,
// then the empty RANKS.CLV, so a failure between them loses no player; the
// hall of fame is then put back as it was, so that a retry closes the
// period once.
void rankingsReset(const LogDateTime& today, const std::string& periodStart, bool onlyWhenDue, ResetOutcome& outcome);

// The first game of a period under RESET WEEKLY or MONTHLY: the reset when
// due, said in the log; a failure tells the caller that the game cannot go
// on, the sysop why, and ends the program with its code.
void rankingsResetIfDue();

// "rangedoor /RESET [YES]": asks the sysop on the terminal to confirm (YES
// confirms for scripts), makes the reset and ends the program: 0 after a
// reset or a "no", the error code after a failure (said on standard error).
[[noreturn]] void rankingsResetCommand(const std::string& answer);
