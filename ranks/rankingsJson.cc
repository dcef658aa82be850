/*
 * Builds the rankings and the closed hall of fame periods as one JSON text, put together by hand
 * as a string. rankingsJsonText writes the outer object and uses playerList for both the current
 * players and each period's, so their records have the same shape. Text passes through
 * rankingsJsonString, which adds the quotes.
 */
#include "ranks/rankingsJson.h"

#include <cstdio>

#include "ranks/webText.h"

std::string rankingsJsonString(const std::string& utf8Text) {
    std::string out = "\"";
    for (char ch : utf8Text) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 32 || byte == 127) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

static std::string playerRecord(int rank, const RankEntry& entry) {
    return "{\"rank\": " + std::to_string(rank) + ", \"score\": " + std::to_string(entry.score) +
           ", \"name\": " + rankingsJsonString(webTextUtf8(entry.name)) +
           ", \"title\": " + rankingsJsonString(webTextUtf8(entry.title)) + "}";
}

// The records one to a line at the indent, as a JSON array's elements.
static std::string playerList(const RankEntry* entries, int count, const std::string& indent) {
    // Returns before entries is touched, so a null pointer will do with a count of 0.
    if (count == 0) return "[]";
    std::string out = "[\n";
    for (int i = 0; i < count; ++i) {
        // The rank is the position, so entries must come best first. JSON allows no comma after
        // the last element.
        out += indent + "  " + playerRecord(i + 1, entries[i]) + (i + 1 < count ? ",\n" : "\n");
    }
    return out + indent + "]";
}

std::string rankingsJsonText(const RankEntry* entries, int count, const std::vector<HallOfFamePeriod>& hallOfFame,
                             const LogDateTime& made, const std::string& version) {
    std::string out = "{\n";
    out += "  \"game\": \"Clayvorantis\",\n";
    out += "  \"version\": " + rankingsJsonString(version) + ",\n";
    out += "  \"made\": " + rankingsJsonString(webDateTime(made)) + ",\n";
    out += "  \"players\": " + playerList(entries, count, "  ") + ",\n";
    out += "  \"hallOfFame\": ";
    if (hallOfFame.empty()) {
        out += "[]\n";
    } else {
        out += "[\n";
        for (size_t i = 0; i < hallOfFame.size(); ++i) {
            const HallOfFamePeriod& period = hallOfFame[i];
            out += "    {\"closedOn\": " + rankingsJsonString(webTextUtf8(period.closedOn)) + ", \"players\": " +
                   playerList(period.top.data(), static_cast<int>(period.top.size()), "    ") +
                   (i + 1 < hallOfFame.size() ? "},\n" : "}\n");
        }
        out += "  ]\n";
    }
    return out + "}\n";
}
