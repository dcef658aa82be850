// The game's screens as callers and the sysop see them, for the README: the
// real door played by scripted callers, its output read back through the
// terminal emulator the tests use, each screen written as an HTML page of
// its cells (a monospace face, the PC's sixteen colours) that a browser
// turns into a picture. Four callers play first, two of them before a reset,
// so that the rankings, the hall of fame and the web page show the scores
// and titles real games gave.
//
//   screens_capture OUTDIR
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "codec/cp437.h"
#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

const char* const pcColours[16] = {"#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa",
                                   "#00aaaa", "#aaaaaa", "#555555", "#ff5555", "#55ff55", "#ffff55",
                                   "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

// A cell's colour as the PC shows it: the palette's entry for an indexed
// colour (bright with bold for the first eight, as ANSI-BBS terminals do),
// the colour itself for RGB, light grey on black for the defaults.
std::string colourOf(const VTermColor& colour, bool foreground, bool bold) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return foreground ? (bold ? pcColours[15] : pcColours[7]) : pcColours[0];
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        int index = colour.indexed.idx;
        if (foreground && bold && index < 8) index += 8;
        if (index < 16) return pcColours[index];
    }
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", colour.rgb.red, colour.rgb.green, colour.rgb.blue);
    return rgb;
}

void appendEscaped(char32_t ch, std::string& out) {
    if (ch == '<') { out += "&lt;"; return; }
    if (ch == '>') { out += "&gt;"; return; }
    if (ch == '&') { out += "&amp;"; return; }
    if (ch < 0x80) { out += char(ch); return; }
    if (ch < 0x800) {
        out += char(0xC0 | (ch >> 6));
    } else if (ch < 0x10000) {
        out += char(0xE0 | (ch >> 12));
        out += char(0x80 | ((ch >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (ch >> 18));
        out += char(0x80 | ((ch >> 12) & 0x3F));
        out += char(0x80 | ((ch >> 6) & 0x3F));
    }
    out += char(0x80 | (ch & 0x3F));
}

// The screen's cells as a page: one span for each run of cells of the same
// colours. On a caller's terminal (each byte one character) a cell holds the
// PC character's byte.
void writePage(const HostScreen& s, const std::string& path, const std::string& title) {
    std::string body;
    for (int row = 0; row < s.rows; ++row) {
        std::string style;
        for (int col = 0; col < s.cols; ++col) {
            VTermScreenCell cell;
            VTermPos pos{row, col};
            char32_t ch = ' ';
            std::string fg = pcColours[7], bg = pcColours[0];
            if (vterm_screen_get_cell(s.screen, pos, &cell)) {
                if (cell.chars[0] != 0 && cell.chars[0] != uint32_t(-1)) ch = cell.chars[0];
                if (!s.style.utf8 && ch < 256) ch = cp437ToUnicode(uint8_t(ch));
                VTermColor f = cell.fg, b = cell.bg;
                if (cell.attrs.reverse) std::swap(f, b);
                fg = colourOf(f, !cell.attrs.reverse, cell.attrs.bold);
                bg = colourOf(b, cell.attrs.reverse, false);
                if (cell.attrs.reverse && VTERM_COLOR_IS_DEFAULT_FG(&b)) bg = pcColours[7];
                if (cell.attrs.reverse && VTERM_COLOR_IS_DEFAULT_BG(&f)) fg = pcColours[0];
            }
            std::string cellStyle = "color:" + fg + ";background:" + bg;
            if (cellStyle != style) {
                if (!style.empty()) body += "</span>";
                body += "<span style=\"" + cellStyle + "\">";
                style = cellStyle;
            }
            appendEscaped(ch < 32 ? U' ' : ch, body);
        }
        body += "</span>\n";
    }
    std::ofstream out(path, std::ios::binary);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << title << "</title><style>"
        << "html,body{margin:0;background:#000}"
        << "pre{margin:0;padding:10px;font:16px/20px 'DejaVu Sans Mono',monospace;color:#aaa;width:"
        << s.cols << "ch}</style></head><body><pre>" << body << "</pre></body></html>\n";
    std::printf("screens: %s (%dx%d)\n", path.c_str(), s.cols, s.rows);
}

// The caller's screen so far, as the caller's ANSI-BBS terminal shows it.
void writeCallerPage(const DoorRun& run, const std::string& path, const std::string& title) {
    HostScreen screen;
    hostScreenOpen(screen, 25, 80, hostAnsiCaller);
    hostScreenFeed(screen, run.proc.caller.bytes.data(), run.proc.caller.bytes.size());
    writePage(screen, path, title);
    hostScreenFree(screen);
}

struct Player {
    const char* node;
    const char* first;
    const char* last;
    int aimedLevels;
};

bool playGames(const std::string& dir, const std::vector<Player>& players) {
    bool allPlayed = true;
    runConcurrently(int(players.size()), int(players.size()), [&](int i) {
        const Player& p = players[size_t(i)];
        writeDorinfo(dir, p.node, p.first, p.last);
        DoorRun run;
        DoorOptions options;
        options.parameter = p.node;
        options.sysopTerminal = false;
        PlayState state;
        PlayPlan plan;
        plan.startLevel = "10";
        plan.aimedLevels = p.aimedLevels;
        bool ended = runStart(run, dir, options) && playOn(run, state, plan, 240000) && runWaitExit(run, 10000) == 0;
        if (!ended) allPlayed = false;
        std::printf("screens: %s %s played: %s\n", p.first, p.last,
                    state.finalScores.empty() ? "no score" : state.finalScores.back().c_str());
        hostClose(run.proc);
    });
    return allPlayed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screens_capture OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    mkdir(out.c_str(), 0755);
    std::string dir = hostTempDir("clayv-screens-");
    hostWriteFile(dir, "CLAYV.CTL",
                  "SYSOPFIRST Dana\r\nSYSOPLAST Skeet\r\nBBSNAME ClayPit\r\nBBSTYPE RBBS\r\nSTATUS ON\r\n");
    hostWriteFile(dir, "RANKS.CLV", "");
    // Two callers, a reset that closes their period into the hall of fame,
    // and two more callers in the new period.
    bool played = playGames(dir, {{"2", "Wren", "Halloway", 3}, {"3", "Otis", "Fairbank", 2}});
    std::string reset = "cd '" + dir + "' && '" RANGEDOOR_PATH "' /RESET YES >/dev/null";
    played = played && std::system(reset.c_str()) == 0;
    played = played && playGames(dir, {{"4", "Mira", "Quell", 2}, {"5", "Jasper", "Rook", 0}});
    if (!played) {
        std::fprintf(stderr, "screens: the first games did not all play to their end\n");
        return 1;
    }

    // The caller whose screens are taken, and the sysop watching the node.
    writeDorinfo(dir, "1", "Dusty", "Trapp");
    DoorRun run;
    DoorOptions options;
    options.sysopTerminal = false;
    if (!runStart(run, dir, options)) return 1;
    HostSession watch;
    bool welcomeTaken = false, roundTaken = false, rankingsTaken = false, watchStarted = false;
    PlayState state;
    PlayPlan plan;
    plan.startLevel = "1";
    plan.aimedLevels = 1;
    int64_t giveUp = hostNowUs() + 300 * 1000000LL;
    const std::string& bytes = run.proc.caller.bytes;
    while (hostNowUs() < giveUp && !run.proc.exited) {
        if (!welcomeTaken && bytes.find("welcomes you to") != std::string::npos &&
            endsAtPrompt(bytes, bytes.size())) {
            runPump(run, 500);
            writeCallerPage(run, out + "/welcome.html", "The welcome");
            welcomeTaken = true;
        }
        if (welcomeTaken && !watchStarted) {
            watchStarted = hostStartLocal(watch, {RANGEDOOR_PATH, "/WATCH", "1"}, dir, 26, 80);
            if (!watchStarted) return 1;
        }
        // The third round's shot: the number line drawn, hit, and its remark.
        size_t roundAt = bytes.rfind(" Round: ");
        size_t pull = bytes.rfind("Pull!");
        if (!roundTaken && roundAt != std::string::npos && bytes.compare(roundAt, 10, " Round: 3\r") == 0 &&
            pull != std::string::npos && pull > roundAt && bytes.find('*', pull) != std::string::npos) {
            runPump(run, 400);
            hostPump(watch, 200);
            writeCallerPage(run, out + "/round.html", "A round");
            writePage(watch.caller, out + "/watch.html", "The sysop watching node 1");
            roundTaken = true;
        }
        size_t final = bytes.rfind("Your final score is: ");
        if (!rankingsTaken && final != std::string::npos && bytes.find("Rankings", final) != std::string::npos &&
            endsAtPrompt(bytes, bytes.size())) {
            runPump(run, 500);
            writeCallerPage(run, out + "/rankings.html", "The rankings");
            rankingsTaken = true;
        }
        playOn(run, state, plan, 40);
        if (watchStarted) hostPump(watch, 5);
    }
    int code = runWaitExit(run, 10000);
    hostClose(watch);
    hostClose(run.proc);
    if (!welcomeTaken || !roundTaken || !rankingsTaken || code != 0) {
        std::fprintf(stderr, "screens: the game's screens were not all taken (exit %d)\n", code);
        return 1;
    }
    // The web page the rankings make, for the browser.
    std::string bulletin = "cd '" + dir + "' && '" RANGEDOOR_PATH "' /BULLETIN '" + out + "' >/dev/null";
    if (std::system(bulletin.c_str()) != 0) return 1;
    std::printf("screens: %s/RANKS.HTM\n", out.c_str());
    hostRemoveTree(dir);
    return 0;
}
