#include "ranks/rankingsPage.h"

#include "ranks/webText.h"

std::string rankingsHtmlEscaped(const std::string& utf8Text) {
    std::string out;
    out.reserve(utf8Text.size());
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

// The bulletin's colours on a dark page: yellow headings and scores, cyan
// names, green titles. The table fills a phone's width; long names wrap.
static const char* const pageStyle =
    "body{margin:0;background:#10141c;color:#d8d8d8;"
    "font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;line-height:1.4}\n"
    "main{max-width:46rem;margin:0 auto;padding:1rem 0.75rem 2rem}\n"
    "h1{margin:0.5rem 0 0;color:#ffd75f;font-size:1.9rem;letter-spacing:0.04em;text-align:center}\n"
    ".sub{margin:0.2rem 0 1.2rem;color:#5fafaf;text-align:center;letter-spacing:0.3em;font-size:0.8rem}\n"
    "h2{margin:2rem 0 0.5rem;color:#ffd75f;font-size:1.3rem}\n"
    "h3{margin:1.2rem 0 0.4rem;color:#5fafaf;font-size:1rem;font-weight:normal}\n"
    "table{width:100%;border-collapse:collapse;font-size:1rem}\n"
    "th{text-align:left;color:#ffffff;border-bottom:2px solid #5fafaf;padding:0.35rem 0.4rem}\n"
    "td{padding:0.35rem 0.4rem;border-bottom:1px solid #2a3140;vertical-align:top}\n"
    "tbody tr:nth-child(odd){background:#161c27}\n"
    ".rank,.score{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
    "td.score{color:#ffd75f}\n"
    "td.name{color:#5fffff;overflow-wrap:anywhere}\n"
    "td.title{color:#87d787;overflow-wrap:break-word}\n"
    ".empty{text-align:center;color:#a0a0a0}\n"
    "footer{margin-top:2rem;color:#8a8a8a;font-size:0.85rem;text-align:center}\n"
    "@media (max-width:30rem){table{font-size:0.92rem}th,td{padding:0.3rem 0.25rem}h1{font-size:1.6rem}}\n";

static std::string cell(const char* kind, const std::string& text) {
    return std::string("<td class=\"") + kind + "\">" + text + "</td>";
}

static std::string playersTable(const RankEntry* entries, int count, const char* label) {
    std::string out = std::string("<table aria-label=\"") + label + "\">\n" +
                      "<thead><tr><th class=\"rank\">Rank</th><th class=\"score\">Score</th>"
                      "<th>Name</th><th>Title</th></tr></thead>\n<tbody>\n";
    for (int i = 0; i < count; ++i) {
        const RankEntry& entry = entries[i];
        out += "<tr>" + cell("rank", std::to_string(i + 1)) + cell("score", std::to_string(entry.score)) +
               cell("name", rankingsHtmlEscaped(webTextUtf8(entry.name))) +
               cell("title", rankingsHtmlEscaped(webTextUtf8(entry.title))) + "</tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

static std::string hallOfFameSection(const std::vector<HallOfFamePeriod>& hallOfFame) {
    if (hallOfFame.empty()) return "";
    std::string out = "<section>\n<h2>Hall of fame</h2>\n";
    for (const HallOfFamePeriod& period : hallOfFame) {
        const std::string closedOn = rankingsHtmlEscaped(webTextUtf8(period.closedOn));
        out += "<h3>Closed " + closedOn;
        if (!period.top.empty()) out += ", won by " + rankingsHtmlEscaped(webTextUtf8(period.top.front().name));
        out += "</h3>\n" +
               playersTable(period.top.data(), static_cast<int>(period.top.size()), ("Closed " + closedOn).c_str());
    }
    return out + "</section>\n";
}

std::string rankingsPageText(const RankEntry* entries, int count, const std::vector<HallOfFamePeriod>& hallOfFame,
                             const LogDateTime& made, const std::string& version) {
    std::string out =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<title>Clayvorantis rankings</title>\n"
        "<style>\n";
    out += pageStyle;
    out += "</style>\n</head>\n<body>\n<main>\n"
           "<h1>Clayvorantis</h1>\n"
           "<p class=\"sub\">V A Z A D O D A D E D U &nbsp; Rankings</p>\n";
    if (count == 0) {
        out += "<p class=\"empty\">No one has played yet.</p>\n";
    } else {
        out += playersTable(entries, count, "Rankings");
    }
    out += hallOfFameSection(hallOfFame);
    out += "<footer>Made <time datetime=\"" + webDateTime(made) + "\">" + webDateTimeShown(made) +
           "</time> by Clayvorantis " + rankingsHtmlEscaped(version) + "</footer>\n";
    return out + "</main>\n</body>\n</html>\n";
}
