/*
 * Checks the two text formats of the rankings, the list of players and the hall of fame with its
 * periods, by reading literals and writing the result back. A player is three lines: score, name,
 * title. The scores helper flattens entries into one string for comparison. The parsers differ on
 * a fault: rankTextParse leaves the players read before it, while fameTextParse leaves the hall of
 * fame empty.
 */
#include "codec/rankText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::string scores(const std::vector<RankEntry>& entries) {
    std::string text;
    for (const RankEntry& e : entries) text += std::to_string(e.score) + ":" + e.name + ":" + e.title + ";";
    return text;
}

TEST(RankText, ReadsEveryPlayerOrNamesTheBadScore) {
    struct {
        const char* what;
        std::string bytes;
        bool read;
        std::string entries;
        int line;
        std::string problem;
    } cases[] = {
        {"CR LF", "900\r\nJOHN DOE\r\nMarksman\r\n-5\r\nANN\r\nNovice\r\n", true,
         "900:JOHN DOE:Marksman;-5:ANN:Novice;", 0, ""},
        {"LF and blanks before a score", "\n  +7  \nA\nB\n\n\n 3\nC\nD", true, "7:A:B;3:C:D;", 0, ""},
        {"a last entry without its lines", "12\r\n", true, "12::;", 0, ""},
        {"empty", "", true, "", 0, ""},
        {"an escape in a name is cleaned", "1\r\n\x1b[2JX\r\nT\r\n", true, "1:[2JX:T;", 0, ""},
        {"a word", "1\r\nA\r\nB\r\n12a\r\nC\r\nD\r\n", false, "1:A:B;", 4,
         "the score is not a whole number"},
        {"past 32 bits", "2147483648\r\nA\r\nB\r\n", false, "", 1,
         "the score is out of range (-2147483648 to 2147483647)"},
        // The fault says the line, never its bytes (the file may be a link
        // to one that is root's alone to read).
        {"a file that is no rankings", "1\r\nA\r\nB\r\n\r\nroot:$6$secret:19000::\r\n", false, "1:A:B;", 5,
         "the score is not a whole number"},
    };
    for (const auto& c : cases) {
        std::vector<RankEntry> entries;
        RankTextFault fault;
        EXPECT_EQ(rankTextParse(c.bytes, entries, fault), c.read) << c.what;
        EXPECT_EQ(scores(entries), c.entries) << c.what;
        EXPECT_EQ(fault.line, c.line) << c.what;
        EXPECT_EQ(fault.problem, c.problem) << c.what;
    }
}

TEST(RankText, WritesWhatItReads) {
    // The line break inside the name is dropped on writing. Kept, it would make the name two
    // lines, and the reader would take B for the title and T for the next score.
    std::vector<RankEntry> entries = {{900, "JOHN DOE", "Marksman"}, {-5, "A\r\nB", "T"}};
    EXPECT_EQ(rankTextOf(entries), "900\r\nJOHN DOE\r\nMarksman\r\n-5\r\nAB\r\nT\r\n");
    std::vector<RankEntry> again;
    RankTextFault fault;
    ASSERT_TRUE(rankTextParse(rankTextOf(entries), again, fault));
    EXPECT_EQ(scores(again), "900:JOHN DOE:Marksman;-5:AB:T;");
}

TEST(FameText, ReadsPeriodsOrNamesTheBadLine) {
    std::string two = "2026-12-28\r\n2026-12-27\r\n2\r\n900\r\nJOHN\r\nMarksman\r\n-5\r\nANN\r\nNovice\r\n"
                      "2026-12-20\r\n0\r\n\r\n  \r\n";
    HallOfFame fame;
    RankTextFault fault;
    ASSERT_TRUE(fameTextParse(two, fame, fault));
    EXPECT_EQ(fame.periodStart, "2026-12-28");
    ASSERT_EQ(fame.periods.size(), 2u);
    EXPECT_EQ(fame.periods[0].closedOn, "2026-12-27");
    EXPECT_EQ(scores(fame.periods[0].top), "900:JOHN:Marksman;-5:ANN:Novice;");
    EXPECT_TRUE(fame.periods[1].top.empty());
    // The text ends in an empty line and a line of two spaces, 6 bytes together, which are read
    // over and not written back.
    EXPECT_EQ(fameTextOf(fame), two.substr(0, two.size() - 6));

    struct {
        std::string bytes;
        int line;
        const char* problem;
    } bad[] = {
        {"2026-12-28\r\n2026-12-27\r\n11\r\n", 3, "the count of players is not a whole number from 0 to 10"},
        {"2026-12-28\r\n2026-12-27\r\n", 3, "the count of players is not a whole number from 0 to 10"},
        {"2026-12-28\r\n2026-12-27\r\n1\r\nmany\r\nX\r\nY\r\n", 4, "the score is not a whole number"},
    };
    for (const auto& c : bad) {
        // The same fame is passed each time and still holds the two good periods at the first
        // case, so the check below proves that a failed parse clears it.
        EXPECT_FALSE(fameTextParse(c.bytes, fame, fault)) << c.bytes;
        EXPECT_EQ(fault.line, c.line) << c.bytes;
        EXPECT_EQ(fault.problem, c.problem) << c.bytes;
        EXPECT_TRUE(fame.periodStart.empty() && fame.periods.empty()) << c.bytes;
    }
    // An empty file is a hall of fame with no period recorded, not a fault.
    EXPECT_TRUE(fameTextParse("", fame, fault));
    EXPECT_TRUE(fame.periodStart.empty());
}
