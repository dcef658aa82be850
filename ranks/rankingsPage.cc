/*
 * Builds the whole web page as one string, from the head and its style to the footer.
 * rankingsPageText puts the parts in order; playersTable serves both the current rankings and each
 * hall of fame period, so their columns line up. Outside text is first turned into UTF-8 and then
 * escaped, before it reaches the small helpers, which put their text into the markup as it stands.
 */
#include "ranks/rankingsPage.h"

#include "ranks/webText.h"

std::string rankingsHtmlEscaped(const std::string& utf8Text) {
    std::string out;
    out.reserve(utf8Text.size());
    // One pass over the input, so the & of a reference just written is not escaped again: a <
    // gives &lt; and no more. The bytes of longer UTF-8 characters match no case and pass
    // unchanged.
    for (char ch : utf8Text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += ch;
        }
    }
    return out;
}

// A BBS's screen as a web page: the PC's sixteen colours on black, a
// monospace face, rules drawn with the box-drawing characters, and one grid
// for every table (the rankings and each hall of fame period): the tables
// are as wide as the page and their columns fixed in character widths, so
// each column starts at the same x in all of them. At a phone's width the
// face is smaller and the columns narrower; names and titles wrap inside
// their column.
static const char* const pageStyle =
    ":root{--c0:#000000;--c1:#0000aa;--c2:#00aa00;--c3:#00aaaa;--c4:#aa0000;--c5:#aa00aa;--c6:#aa5500;"
    "--c7:#aaaaaa;--c8:#555555;--c9:#5555ff;--c10:#55ff55;--c11:#55ffff;--c12:#ff5555;--c13:#ff55ff;"
    "--c14:#ffff55;--c15:#ffffff}\n"
    "html{background:var(--c0)}\n"
    "body{margin:0;background:var(--c0);color:var(--c7);font-size:16px;line-height:1.25;"
    "font-family:\"DejaVu Sans Mono\",\"Cascadia Mono\",\"Liberation Mono\",Consolas,Menlo,monospace}\n"
    "main{max-width:80ch;margin:0 auto;padding:1em 1ch 2em}\n"
    ".rule{display:flex;white-space:nowrap;overflow:hidden;color:var(--c3)}\n"
    ".fill{flex:1;overflow:hidden}\n"
    "h1{margin:0.4em 0 0;color:var(--c14);font-size:1.5em;text-align:center;letter-spacing:0.3em;"
    "text-transform:uppercase}\n"
    ".board-name{margin:0.2em 0;color:var(--c15);text-align:center;overflow-wrap:anywhere}\n"
    ".sub{margin:0.2em 0 0.4em;color:var(--c3);text-align:center}\n"
    "h2{display:flex;margin:1.5em 0 0.5em;font-size:1em;color:var(--c15);white-space:nowrap;overflow:hidden}\n"
    "h2 .lead,h2 .fill{color:var(--c9)}\n"
    "h3{margin:1.2em 0 0.3em;font-size:1em;font-weight:normal;color:var(--c13);overflow-wrap:anywhere}\n"
    "h3 .winner{color:var(--c11)}\n"
    "table{width:100%;table-layout:fixed;border-collapse:collapse}\n"
    "col.rank{width:5ch}col.score{width:10ch}col.title{width:20ch}\n"
    "th,td{padding:0 0 0 1ch;text-align:left;vertical-align:top;font-weight:normal}\n"
    "thead th{color:var(--c15);background:var(--c1)}\n"
    "th.rank,td.rank,th.score,td.score{text-align:right;padding:0 1ch 0 0;white-space:nowrap}\n"
    "tbody tr:first-child td{padding-top:0.3em}\n"
    "td.rank{color:var(--c7)}td.score{color:var(--c14)}\n"
    "td.name{color:var(--c11);overflow-wrap:anywhere}td.title{color:var(--c10);overflow-wrap:anywhere}\n"
    ".empty{margin:1em 0;color:var(--c7);text-align:center}\n"
    "footer{margin-top:2em;color:var(--c7);text-align:center}\n"
    "footer .rule{color:var(--c8)}\n"
    "@media (max-width:40rem){body{font-size:13px}main{padding:0.8em 0.5ch 1.5em}"
    "col.rank{width:4ch}col.score{width:8ch}col.title{width:16ch}h1{font-size:1.3em;letter-spacing:0.15em}}\n";

// A rule across the page in box-drawing characters, cut to the page's
// width; left and right are its ends (may be empty).
static const int ruleLength = 120;

// Takes a string, not a char, because a box-drawing character is several bytes long in UTF-8.
static std::string repeated(const char* character, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += character;
    return out;
}

// The 120 characters are more than the page's 80 columns; the style lets the middle span shrink
// and hides what runs over, so the right end stays in view at any width. aria-hidden keeps screen
// readers from reading the line out.
static std::string rule(const char* left, const char* fill, const char* right) {
    return std::string("<div class=\"rule\" aria-hidden=\"true\"><span>") + left + "</span><span class=\"fill\">" +
           repeated(fill, ruleLength) + "</span><span>" + right + "</span></div>\n";
}

// "══╡ Rankings ╞═══…" as a section's heading.
static std::string heading(const std::string& text) {
    return "<h2><span class=\"lead\" aria-hidden=\"true\">\u2550\u2550\u2561 </span>" + text +
           "<span class=\"fill\" aria-hidden=\"true\"> \u255e" + repeated("\u2550", ruleLength) + "</span></h2>\n";
}

// Kind is the class that pageStyle colours and aligns by; text must already be escaped.
static std::string cell(const char* kind, const std::string& text) {
    return std::string("<td class=\"") + kind + "\">" + text + "</td>";
}

// The label lands inside a quoted attribute and must come escaped. The name column has no width in
// the style and takes what the others leave: 80 - 5 - 10 - 20 = 45 characters on a full-width
// page. Ranks are positions, so entries must come best first.
static std::string playersTable(const RankEntry* entries, int count, const std::string& label) {
    std::string out = "<table aria-label=\"" + label + "\">\n" +
                      "<colgroup><col class=\"rank\"><col class=\"score\"><col class=\"name\"><col class=\"title\">"
                      "</colgroup>\n"
                      "<thead><tr><th class=\"rank\">#</th><th class=\"score\">Score</th>"
                      "<th class=\"name\">Name</th><th class=\"title\">Title</th></tr></thead>\n<tbody>\n";
    for (int i = 0; i < count; ++i) {
        const RankEntry& entry = entries[i];
        out += "<tr>" + cell("rank", std::to_string(i + 1)) + cell("score", std::to_string(entry.score)) +
               cell("name", rankingsHtmlEscaped(webTextUtf8(entry.name))) +
               cell("title", rankingsHtmlEscaped(webTextUtf8(entry.title))) + "</tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

static std::string hallOfFameSection(const std::vector<HallOfFamePeriod>& hallOfFame) {
    // Without a closed period the page has no such section, not even its heading.
    if (hallOfFame.empty()) return "";
    std::string out = "<section>\n" + heading("Hall of fame");
    for (const HallOfFamePeriod& period : hallOfFame) {
        // Escaped once here and used twice, in the heading and in the table's label; escaping it
        // again would show the references as text.
        const std::string closedOn = rankingsHtmlEscaped(webTextUtf8(period.closedOn));
        out += "<h3>Closed " + closedOn;
        // front() needs at least one player. A period without any gets no winner, and its table
        // has just the column heads.
        if (!period.top.empty()) {
            out += ", won by <span class=\"winner\">" + rankingsHtmlEscaped(webTextUtf8(period.top.front().name)) +
                   "</span>";
        }
        out += "</h3>\n" + playersTable(period.top.data(), static_cast<int>(period.top.size()), "Closed " + closedOn);
    }
    return out + "</section>\n";
}

std::string rankingsPageText(const RankEntry* entries, int count, const std::vector<HallOfFamePeriod>& hallOfFame,
                             const std::string& boardName, const LogDateTime& made, const std::string& version) {
    // Empty when the control file names no board; the page title then ends after "rankings" and
    // the name's paragraph is left out.
    const std::string board = rankingsHtmlEscaped(webTextUtf8(boardName));
    std::string out =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Clayvorantis rankings" +
        (board.empty() ? "" : " \u2013 " + board) +
        "</title>\n"
        "<style>\n";
    // The style has to stand in the page itself: the policy in the head allows inline style and
    // refuses all else, so a linked stylesheet, font, image or script added here would not load.
    out += pageStyle;
    out += "</style>\n</head>\n<body>\n<main>\n<header>\n";
    out += rule("\u2554", "\u2550", "\u2557");
    out += "<h1>Clayvorantis</h1>\n";
    if (!board.empty()) out += "<p class=\"board-name\">" + board + "</p>\n";
    out += "<p class=\"sub\">V A Z A D O D A D E D U &nbsp; Rankings</p>\n";
    out += rule("\u255a", "\u2550", "\u255d");
    out += "</header>\n<section>\n" + heading("Rankings");
    if (count == 0) {
        out += "<p class=\"empty\">No one has played yet.</p>\n";
    } else {
        out += playersTable(entries, count, "Rankings");
    }
    out += "</section>\n";
    out += hallOfFameSection(hallOfFame);
    // The footer's line has no corners, so both ends are empty. The time is written twice, once in
    // the datetime attribute for programs and once as text for the reader.
    out += "<footer>\n" + rule("", "\u2500", "") + "<p>Made <time datetime=\"" + webDateTime(made) + "\">" +
           webDateTimeShown(made) + "</time> by Clayvorantis " + rankingsHtmlEscaped(version) + "</p>\n</footer>\n";
    return out + "</main>\n</body>\n</html>\n";
}
