/*
 * Builds the league's table as an HTML section and as a JSON member, and splices each into a
 * finished page or JSON text. Rows are printed in the order given and ranked by position, so the
 * caller sorts them first. Names go through webTextUtf8 and then the escaper of the format they
 * land in.
 */
#include "ranks/leagueWeb.h"

#include "ranks/rankingsJson.h"
#include "ranks/rankingsPage.h"
#include "ranks/webText.h"

// The text goes in as it is, so a caller escapes names before passing them.
static std::string cell(const char* kind, const std::string& text) {
    return std::string("<td class=\"") + kind + "\">" + text + "</td>";
}

std::string leaguePageSection(const std::string& leagueName, const std::vector<LeagueRow>& rows) {
    std::string name = rankingsHtmlEscaped(webTextUtf8(leagueName));
    std::string out = "<section>\n<h2>League " + name + "</h2>\n";
    if (rows.empty()) return out + "<p class=\"empty\">No board of the league has sent its scores yet.</p>\n</section>\n";
    out += "<table aria-label=\"League " + name + "\">\n" +
           "<thead><tr><th class=\"rank\">Rank</th><th class=\"score\">Score</th>"
           "<th>Name</th><th>Board</th></tr></thead>\n<tbody>\n";
    // Equal scores get ranks of their own: two leading rows of 500 show as 1 and 2.
    for (size_t i = 0; i < rows.size(); ++i) {
        out += "<tr>" + cell("rank", std::to_string(i + 1)) + cell("score", std::to_string(rows[i].score)) +
               cell("name", rankingsHtmlEscaped(webTextUtf8(rows[i].name))) +
               cell("title", rankingsHtmlEscaped(webTextUtf8(rows[i].boardName))) + "</tr>\n";
    }
    return out + "</tbody>\n</table>\n</section>\n";
}

std::string leagueJsonMember(const std::string& leagueName, const std::vector<LeagueRow>& rows) {
    std::string out = "\"league\": {\"name\": " + rankingsJsonString(webTextUtf8(leagueName)) + ", \"players\": ";
    if (rows.empty()) return out + "[]}";
    out += "[\n";
    // The comma goes after every row but the last, since JSON allows none before the closing
    // bracket.
    for (size_t i = 0; i < rows.size(); ++i) {
        out += "    {\"rank\": " + std::to_string(i + 1) + ", \"score\": " + std::to_string(rows[i].score) +
               ", \"name\": " + rankingsJsonString(webTextUtf8(rows[i].name)) +
               ", \"board\": " + rankingsJsonString(webTextUtf8(rows[i].boardName)) + "}" +
               (i + 1 < rows.size() ? ",\n" : "\n");
    }
    return out + "  ]}";
}

std::string leaguePageWith(const std::string& page, const std::string& section) {
    // The tag is searched without its ">" so that a footer with attributes matches too. With
    // neither marker the page comes back unchanged.
    size_t at = page.rfind("<footer");
    if (at == std::string::npos) at = page.rfind("</main>");
    if (at == std::string::npos) return page;
    return page.substr(0, at) + section + page.substr(at);
}

std::string leagueJsonWith(const std::string& json, const std::string& member) {
    // Only a brace at the start of a line matches, so indented inner ones are passed over. The
    // object must already hold a member, because the new one is put in behind a comma.
    size_t at = json.rfind("\n}");
    if (at == std::string::npos) return json;
    return json.substr(0, at) + ",\n  " + member + json.substr(at);
}
