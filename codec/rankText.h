// The texts of the rankings (RANKS.CLV) and the hall of fame (FAME.CLV),
// read from their bytes into records and written back. Reading acts on
// nothing: the rankings' room reads the files, applies the records and
// says what a fault means.
//
// RANKS.CLV is DOS text, three lines for each player, best first: the
// score (a whole number), the name, the title.
//
// FAME.CLV is DOS text (CR LF), in the PC character set:
//   line 1      the day the current period began (YYYY-MM-DD), the day of
//               the last reset or the day RESET first saw the folder
//   then each closed period, the newest first:
//     a line    the day it was closed (YYYY-MM-DD)
//     a line    how many of its players follow (0 to 10)
//     3 lines   for each of them, best first: score, name and title, as in
//               RANKS.CLV; the first is the period's winner
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RankEntry {
    int32_t score;
    std::string name;
    std::string title;
};

// One closed period: the day it was closed and its best players, best first
// (at most ten; the first is the period's winner).
struct HallOfFamePeriod {
    std::string closedOn;  // "YYYY-MM-DD"
    std::vector<RankEntry> top;
};

constexpr int hallOfFameTopCount = 10;
// How much of a closing day the screens and the bulletin show: YYYY-MM-DD.
// A hand-made FAME.CLV's longer text is cut there, so no line outgrows its
// screen.
constexpr size_t hallOfFameShownDayWidth = 10;

// The hall of fame's whole file.
struct HallOfFame {
    std::string periodStart;                // "" when no period has begun
    std::vector<HallOfFamePeriod> periods;  // newest first
};

// A line that is not in the format: its number (from 1) and what is wrong.
struct RankTextFault {
    int line = 0;
    std::string problem;
};

// The players of a RANKS.CLV, in the file's order; names and titles come
// cleaned of control bytes, so an old file's escape sequences never reach a
// screen. Blanks and line ends before a score are passed over, so only
// blanks after the last entry end the file. False, with fault filled and
// entries holding the players before it, at a score word that is not a
// whole number within 32 bits.
bool rankTextParse(const std::string& bytes, std::vector<RankEntry>& entries, RankTextFault& fault);
// The entries as the file holds them: score, name and title lines, CR LF.
// Names and titles are written cleaned, so no record can hold a line end.
std::string rankTextOf(const std::vector<RankEntry>& entries);

// The hall of fame a FAME.CLV holds; blank lines at its end are passed
// over. False, with fault filled and fame empty, for a count that is not a
// whole number from 0 to 10 or a score that is not a whole number.
bool fameTextParse(const std::string& bytes, HallOfFame& fame, RankTextFault& fault);
// The hall's text; at most ten players of each period are written.
std::string fameTextOf(const HallOfFame& fame);
