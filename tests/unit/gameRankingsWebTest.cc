/*
 * Pins the text that rankings become for the web: the JSON document, the HTML page and two string
 * helpers, one that quotes JSON strings and one that turns the PC's characters into UTF-8. The
 * builders take entries, closed periods, a time and a version and return one string, so the tests
 * need no set-up and can run in any order. The constants below feed several of them.
 */
#include <gtest/gtest.h>

#include <set>

#include "ranks/rankingsJson.h"
#include "ranks/rankingsPage.h"
#include "ranks/webText.h"

static const LogDateTime madeAt{2026, 12, 5, 9, 7, 3};

// The names hold what the formats must treat specially: quotes, a final backslash that could
// swallow the closing quote in JSON, and byte 0x81, the PC's u umlaut, expected as the UTF-8 pair
// c3 bc. The second score checks the minus sign.
static const RankEntry twoPlayers[] = {{6000, "JANE \"JD\" DOE", "Sharpshooter"}, {-15, "M\x81LLER\\", "Chump"}};

// 0x89 is the PC's e diaeresis, expected as c3 ab. The name <B> must stay as it is in JSON but be
// escaped in HTML.
static const std::vector<HallOfFamePeriod> onePeriod = {
    {"2026-11-30", {{9100, "ZO\x89", "Crack Shot"}, {400, "<B>", "Novice"}}}};

TEST(GameRankingsJson, TheDocumentedShapeByteForByte) {
    // Any change of key order, indent or comma fails here. The ranks 1 and 2 come from the order
    // of the entries, which hold none themselves.
    EXPECT_EQ(rankingsJsonText(twoPlayers, 2, onePeriod, madeAt, "1.2.3"),
              "{\n"
              "  \"game\": \"Clayvorantis\",\n"
              "  \"version\": \"1.2.3\",\n"
              "  \"made\": \"2026-12-05T09:07:03\",\n"
              "  \"players\": [\n"
              "    {\"rank\": 1, \"score\": 6000, \"name\": \"JANE \\\"JD\\\" DOE\", \"title\": \"Sharpshooter\"},\n"
              "    {\"rank\": 2, \"score\": -15, \"name\": \"M\xc3\xbcLLER\\\\\", \"title\": \"Chump\"}\n"
              "  ],\n"
              "  \"hallOfFame\": [\n"
              "    {\"closedOn\": \"2026-11-30\", \"players\": [\n"
              "      {\"rank\": 1, \"score\": 9100, \"name\": \"ZO\xc3\xab\", \"title\": \"Crack Shot\"},\n"
              "      {\"rank\": 2, \"score\": 400, \"name\": \"<B>\", \"title\": \"Novice\"}\n"
              "    ]}\n"
              "  ]\n"
              "}\n");
}

TEST(GameRankingsJson, EmptyListsAreKeptAsEmptyArrays) {
    const std::string text = rankingsJsonText(nullptr, 0, {{"2026-10-31", {}}}, madeAt, "1.0.0");
    EXPECT_NE(text.find("  \"players\": [],\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    {\"closedOn\": \"2026-10-31\", \"players\": []}\n"), std::string::npos) << text;
    EXPECT_NE(rankingsJsonText(nullptr, 0, {}, madeAt, "1.0.0").find("  \"hallOfFame\": []\n}\n"), std::string::npos);
}

TEST(GameRankingsJson, StringsAreEscapedAndControlsNeverPassRaw) {
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"", "\"\""},
        {"a\"b", "\"a\\\"b\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"tab\there\x1b[2J", "\"tab\\u0009here\\u001b[2J\""},
        {"del\x7f", "\"del\\u007f\""},
        {"caf\xc3\xa9 </script>", "\"caf\xc3\xa9 </script>\""},
    };
    for (const auto& c : cases) EXPECT_EQ(rankingsJsonString(c.text), c.literal) << c.text;
}

TEST(GameRankingsWeb, PcTextBecomesUtf8AndControlsBecomeQuestionMarks) {
    // One PC byte can grow to two or three: 0xb0 becomes e2 96 91. Only the control byte itself is
    // replaced, so "[2J" stays as plain text. "\xe1" and "E" are separate literals because the
    // compiler would otherwise read the E as one more hex digit.
    const struct {
        const char* pc;
        const char* utf8;
    } cases[] = {
        {"PLAIN 123", "PLAIN 123"},
        {"\x82t\x82", "\xc3\xa9t\xc3\xa9"},           // PC e acute
        {"STRA\xe1" "E", "STRA\xc3\x9f" "E"},          // PC sharp s
        {"\xb0\xdb", "\xe2\x96\x91\xe2\x96\x88"},      // shade and full block
        {"\xff", "\xc2\xa0"},                          // the PC's no-break space
        {"EVIL\x1b[2J\x07", "EVIL?[2J?"},
        {"\x7f", "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(webTextUtf8(c.pc), c.utf8) << c.pc;
}

TEST(GameRankingsPage, NamesAndTitlesAreEscapedIntoTheirCells) {
    // 0x94 and 0x9a are the PC's small o and capital U umlaut; the third name needs both the
    // conversion and the escaping.
    const RankEntry odd[] = {{30, "<script>x</script>", "A&B"}, {20, "O'NEIL \"Q\"", "<i>"}, {10, "\x94L & \x9a", "T>"}};
    const std::string page = rankingsPageText(odd, 3, {}, "", madeAt, "1.0.0");
    const char* const rows[] = {
        "<tr><td class=\"rank\">1</td><td class=\"score\">30</td>"
        "<td class=\"name\">&lt;script&gt;x&lt;/script&gt;</td><td class=\"title\">A&amp;B</td></tr>\n",
        "<tr><td class=\"rank\">2</td><td class=\"score\">20</td>"
        "<td class=\"name\">O&#39;NEIL &quot;Q&quot;</td><td class=\"title\">&lt;i&gt;</td></tr>\n",
        "<tr><td class=\"rank\">3</td><td class=\"score\">10</td>"
        "<td class=\"name\">\xc3\xb6L &amp; \xc3\x9c</td><td class=\"title\">T&gt;</td></tr>\n",
    };
    // Each search starts at the row found before, so the rows must stand in rank order.
    size_t at = 0;
    for (const char* row : rows) {
        size_t found = page.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << page;
        at = found;
    }
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
}

TEST(GameRankingsPage, AStandalonePageWithItsTimeAndNoOutsideResources) {
    const std::string page = rankingsPageText(twoPlayers, 2, {}, "MYBBS", madeAt, "1.2.3");
    // With position 0, rfind can match only at the very start, which makes this a starts-with
    // test.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
    EXPECT_NE(page.find("<p>Made <time datetime=\"2026-12-05T09:07:03\">2026-12-05 09:07</time> by "
                        "Clayvorantis 1.2.3</p>\n</footer>"),
              std::string::npos);
    EXPECT_NE(page.find("<title>Clayvorantis rankings \u2013 MYBBS</title>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"board-name\">MYBBS</p>"), std::string::npos);
    for (const char* outside : {"src=", "href=", "<link", "url(", "@import", "http:", "https://"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    // Without periods there is no hall of fame heading.
    EXPECT_EQ(page.find("Hall of fame"), std::string::npos);
    // The three closing lines have 8 bytes each, line breaks included, hence 24.
    EXPECT_EQ(page.substr(page.size() - 24), "</main>\n</body>\n</html>\n");
}

TEST(GameRankingsPage, AnEmptyTableSaysSoAndTheHallOfFameFollowsTheRankings) {
    const std::string page = rankingsPageText(nullptr, 0, onePeriod, "", madeAt, "1.0.0");
    EXPECT_NE(page.find("<p class=\"empty\">No one has played yet.</p>"), std::string::npos);
    EXPECT_EQ(page.find("<table aria-label=\"Rankings\">"), std::string::npos);
    size_t hall = page.find("Hall of fame<span class=\"fill\" aria-hidden=\"true\">");
    ASSERT_NE(hall, std::string::npos) << page;
    hall = page.find("</h2>\n<h3>Closed 2026-11-30, won by <span class=\"winner\">ZO\xc3\xab</span></h3>\n"
                     "<table aria-label=\"Closed 2026-11-30\">", hall);
    ASSERT_NE(hall, std::string::npos) << page;
    size_t winner = page.find("<td class=\"name\">ZO\xc3\xab</td>", hall);
    size_t second = page.find("<td class=\"name\">&lt;B&gt;</td>", hall);
    EXPECT_NE(winner, std::string::npos);
    EXPECT_LT(winner, second);
    EXPECT_LT(page.find("No one has played yet."), hall);
}

// The look of a BBS's screen: only the PC's sixteen colours, a monospace
// face, box-drawing rules, and every table on the one grid of columns (the
// same column widths, a fixed layout). The board's name is escaped like any
// other text from outside.
TEST(GameRankingsPage, APcScreensColoursFaceRulesAndOneGrid) {
    const std::string page = rankingsPageText(twoPlayers, 2, onePeriod, "<B>&\x8e", madeAt, "1.0.0");
    // Compared as a whole set: a colour missing from the page fails as surely as one too many, and
    // so does one written in capitals.
    const std::set<std::string> pcColours = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                             "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                             "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
    std::set<std::string> used;
    // Takes seven characters from each #, as in #00aaaa. The size check drops a # too near the
    // end; the hex check starts at 1 to pass over the # itself.
    for (size_t at = page.find('#'); at != std::string::npos; at = page.find('#', at + 1)) {
        std::string hex = page.substr(at, 7);
        if (hex.size() == 7 && hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) used.insert(hex);
    }
    EXPECT_EQ(used, pcColours);
    // Colours written as functions have no # and would escape the scan above.
    for (const char* forbidden : {"rgb(", "hsl(", "rgba("}) EXPECT_EQ(page.find(forbidden), std::string::npos);
    EXPECT_NE(page.find("monospace}"), std::string::npos);
    EXPECT_NE(page.find("<span>\u2554</span><span class=\"fill\">\u2550\u2550"), std::string::npos);
    EXPECT_NE(page.find("\u2550\u2550\u2561 </span>Rankings"), std::string::npos);
    EXPECT_NE(page.find("table{width:100%;table-layout:fixed;"), std::string::npos);
    const std::string grid = "<colgroup><col class=\"rank\"><col class=\"score\"><col class=\"name\">"
                             "<col class=\"title\"></colgroup>";
    // The page has two tables, the rankings and the single period, and the counts must agree so
    // that both carry the column group.
    size_t tables = 0, grids = 0;
    for (size_t at = page.find("<table"); at != std::string::npos; at = page.find("<table", at + 1)) ++tables;
    for (size_t at = page.find(grid); at != std::string::npos; at = page.find(grid, at + 1)) ++grids;
    EXPECT_EQ(tables, 2u);
    EXPECT_EQ(grids, tables);
    EXPECT_NE(page.find("<p class=\"board-name\">&lt;B&gt;&amp;\xc3\x84</p>"), std::string::npos);
    EXPECT_EQ(page.find("<B>"), std::string::npos);
}
