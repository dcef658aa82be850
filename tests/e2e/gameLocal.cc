// The local game as the sysop plays it: "rangedoor /S" on a terminal in the
// door's folder, driven by keys, its screens read back and its rankings file
// checked byte for byte.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/numberLines.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"
#include "tests/testText.h"

namespace {

const int stepMs = 15000;  // longest silence of the game between two screens
const int exitMs = 5000;

const std::string ruler = numberRuler;
// The number lines of levels 20 to 24 and of levels 5 to 9 (and 30).
const std::string line4 = numberLines[4];
const std::string line1 = numberLines[1];

const std::vector<std::vector<std::string>> remarks = {
    {"You blew it to bits!!!!", "Nothing left of that one!!!!", "Damn good shot!!!!",
     "You're ready for duck season!!!!"},
    {"You got most of it!!", "What a shot!!", "Almost a bulls eye!!"},
    {"You blasted about half of it!", "I saw a chunk fly off!", "Broke off a nice piece!"},
    {"Just nipped it.", "I saw a piece fly off.", "I think you nipped it."},
    {"You missed it.", "Not even close!", "Keep trying.", "Didn't even touch it!",
     "You can do better than that.", "The Vurevor Ovoro is laughing at you."},
};

const std::vector<std::string>& remarksFor(int distance) { return remarks[std::min(distance, 4)]; }

std::string centred(const std::string& text) { return std::string(40 - text.size() / 2, ' ') + text; }

// The average as the game shows it: sign place, one digit, ten decimals, exponent.
std::string average(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "% .10E", x);
    return buf;
}

struct GameLocal : ::testing::Test {
    HostSession s;
    std::string dir;

    void SetUp() override {
        dir = hostTempDir();
        ASSERT_FALSE(dir.empty());
        std::ifstream ctl(std::string(SHARE_DIR) + "/CLAYV.CTL", std::ios::binary);
        ASSERT_TRUE(ctl.good());
        std::stringstream text;
        text << ctl.rdbuf();
        writeFile("CLAYV.CTL", text.str());
        writeFile("RANKS.CLV", "");
    }
    void TearDown() override {
        hostClose(s);
        hostRemoveTree(dir);
    }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool start() {
        hostClose(s);
        return hostStartLocal(s, {RANGEDOOR_PATH, "/S"}, dir);
    }

    // First row from `from` on that shows text; 0 when none.
    int rowOf(const std::string& text, int from = 1) {
        for (int r = from; r <= s.caller.rows; ++r)
            if (hostScreenRow(s.caller, r).find(text) != std::string::npos) return r;
        return 0;
    }

    // Waits until a row shows anchor and, when below is given, a row at or
    // under it shows below.
    bool waitFor(const std::string& anchor, const std::string& below = "", int timeoutMs = stepMs) {
        for (int waited = 0;; waited += 5) {
            int r = rowOf(anchor);
            if (r && (below.empty() || rowOf(below, r))) return true;
            if (waited >= timeoutMs || s.proc.exited) return false;
            hostPump(s, 5);
        }
    }

    bool waitRow(int row, const std::string& text, int timeoutMs = stepMs) {
        for (int waited = 0; hostScreenRow(s.caller, row) != text; waited += 5) {
            if (waited >= timeoutMs || s.proc.exited) return false;
            hostPump(s, 5);
        }
        return true;
    }

    // A key as a person presses it: a moment after the prompt came up.
    bool press(const std::string& anchor, const std::string& below, const std::string& key) {
        if (!waitFor(anchor, below)) return false;
        hostPump(s, 50);
        hostSend(s, key);
        return true;
    }

    bool passIntro() {
        return press("welcomes you", "any key to continue", " ") &&
               press("simulation", "any key to continue", " ") &&
               press("scoring goes", "any key to continue", " ");
    }

    // The remark under the "*": the first text below the number line.
    std::string waitRemark() {
        for (int waited = 0;; waited += 5) {
            for (int r = 15; r <= 24; ++r)
                if (!hostScreenRow(s.caller, r).empty()) return hostScreenRow(s.caller, r);
            if (waited >= stepMs || s.proc.exited) return "";
            hostPump(s, 5);
        }
    }

    // After the program ended: normal terminal mode, colours reset, cursor
    // shown and on the line under the 25-row screen.
    void expectTerminalGivenBack() {
        EXPECT_TRUE(hostTermiosSane(s.proc.caller));
        EXPECT_TRUE(s.caller.cursorVisible);
        std::string sgr = lastSgr(s.caller.bytes);
        EXPECT_TRUE(sgr == "0" || sgr.empty()) << "last colour sequence: " << sgr;
        int row = 0, col = 0;
        hostScreenCursor(s.caller, row, col);
        EXPECT_EQ(row, 26);
        EXPECT_EQ(col, 1);
    }
};

TEST_F(GameLocal, WholeGameThenASecondRunFindsThePlayer) {
    ASSERT_TRUE(start());

    // Welcome, instructions and titles, each centred or as laid out.
    ASSERT_TRUE(waitFor("welcomes you", "any key to continue")) << hostScreenText(s.caller);
    EXPECT_FALSE(hostTermiosSane(s.proc.caller)) << "the terminal is in raw mode while the game runs";
    EXPECT_EQ(hostScreenRow(s.caller, 4), centred("Quorvane Computer Systems welcomes you to"));
    EXPECT_EQ(hostScreenRow(s.caller, 6), centred("the Quorvane Rifle Range, where you can try to be a"));
    EXPECT_EQ(hostScreenRow(s.caller, 9), centred("V A Z A D O D A D E D U"));
    EXPECT_EQ(hostScreenRow(s.caller, 13), centred("Test your speed >>------>"));
    EXPECT_EQ(hostScreenRow(s.caller, 18), centred("any key to continue"));
    ASSERT_TRUE(press("welcomes you", "any key to continue", " "));
    ASSERT_TRUE(waitFor("simulation", "any key to continue")) << hostScreenText(s.caller);
    EXPECT_TRUE(rowOf("  If your average remains below 3.0, you will advance to the next round"));
    ASSERT_TRUE(press("simulation", "any key to continue", " "));
    ASSERT_TRUE(waitFor("scoring goes", "any key to continue")) << hostScreenText(s.caller);
    EXPECT_TRUE(rowOf("             >  200000     Clayvorantis"));
    EXPECT_TRUE(rowOf("              <   3000     Chump"));
    ASSERT_TRUE(press("scoring goes", "any key to continue", " "));

    // The rankings: the new player alone, score 0.
    ASSERT_TRUE(waitFor("Rankings", "Hit any key")) << hostScreenText(s.caller);
    EXPECT_EQ(hostScreenRow(s.caller, 2), centred("V A Z A D O D A D E D U     Rankings"));
    EXPECT_EQ(hostScreenRow(s.caller, 6), "        0     Sysop Local                   Chump");
    EXPECT_EQ(hostScreenRow(s.caller, 8), centred("Hit any key"));
    ASSERT_TRUE(press("Rankings", "Hit any key", " "));

    // An answer out of range is refused: "-->" again, then 21 is taken.
    ASSERT_TRUE(waitFor("What level would you like to start at? (1-30)", "-->")) << hostScreenText(s.caller);
    int prompt = rowOf("-->");
    hostPump(s, 50);
    hostSend(s, "31\r");
    ASSERT_TRUE(waitRow(prompt + 1, "-->")) << hostScreenText(s.caller);
    EXPECT_EQ(hostScreenRow(s.caller, prompt), "-->31");
    hostSend(s, "21\r");

    // Five rounds without a key: the whole line each time, distance 7.
    for (int round = 1; round <= 5; ++round) {
        std::string header = " Round: " + std::to_string(round);
        ASSERT_TRUE(waitFor(header, "Hit any key")) << hostScreenText(s.caller);
        EXPECT_EQ(hostScreenRow(s.caller, 2), " Level: 21" + std::string(9, ' ') + "Total Score:  0");
        EXPECT_EQ(hostScreenRow(s.caller, 3), header + std::string(10, ' ') + "Current Avg: " + average(round == 1 ? 0 : 7));
        std::string target = hostScreenRow(s.caller, 4);
        EXPECT_TRUE(target.size() == 10 && target.rfind(" Target: ", 0) == 0 && target[9] >= '1' &&
                    target[9] <= '7')
            << target;
        std::string from = hostScreenRow(s.caller, 5);
        EXPECT_TRUE(from == " Starting at 1" || from == " Starting at 7") << from;
        EXPECT_EQ(hostScreenRow(s.caller, 7), centred("Hit any key"));
        EXPECT_EQ(hostScreenRow(s.caller, 12), ruler);
        EXPECT_EQ(hostScreenRow(s.caller, 14), "->");
        ASSERT_TRUE(press(header, "Hit any key", " "));

        ASSERT_TRUE(waitFor("Pull!", "", stepMs)) << hostScreenText(s.caller);
        EXPECT_EQ(hostScreenRow(s.caller, 9), centred("Get ready..."));
        EXPECT_EQ(hostScreenRow(s.caller, 10), centred("Pull!"));
        ASSERT_TRUE(waitFor("*", "", stepMs)) << hostScreenText(s.caller);
        EXPECT_EQ(hostScreenRow(s.caller, 14), line4 + "*");
        std::string remark = waitRemark();
        const std::vector<std::string>& missed = remarksFor(7);
        EXPECT_TRUE(std::any_of(missed.begin(), missed.end(),
                                [&](const std::string& r) { return remark == centred(r); }))
            << "remark: " << remark;
    }

    // The level's average ends the game; nothing is added to the score.
    ASSERT_TRUE(waitFor("Your average was", "Hit any key")) << hostScreenText(s.caller);
    EXPECT_TRUE(rowOf("Your average was  7.0000000000E+00")) << hostScreenText(s.caller);
    ASSERT_TRUE(press("Your average was", "Hit any key", " "));
    ASSERT_TRUE(waitFor("Your title", "Hit any key")) << hostScreenText(s.caller);
    EXPECT_TRUE(rowOf("Your final score is: 0")) << hostScreenText(s.caller);
    EXPECT_TRUE(rowOf("Your title: Chump")) << hostScreenText(s.caller);
    ASSERT_TRUE(press("Your title", "Hit any key", " "));
    ASSERT_TRUE(waitFor("Rankings", "Hit any key")) << hostScreenText(s.caller);
    EXPECT_EQ(hostScreenRow(s.caller, 6), "        0     Sysop Local                   Chump");
    ASSERT_TRUE(press("Rankings", "Hit any key", " "));

    // Play again: other keys are ignored, n says goodbye.
    ASSERT_TRUE(waitFor("Play again (y/n) -->")) << hostScreenText(s.caller);
    int again = rowOf("Play again (y/n) -->");
    EXPECT_EQ(hostScreenRow(s.caller, again), "  Play again (y/n) -->");
    hostPump(s, 50);
    hostSend(s, "x");
    hostPump(s, 300);
    EXPECT_EQ(hostScreenRow(s.caller, again), "  Play again (y/n) -->");
    EXPECT_FALSE(s.proc.exited);
    hostSend(s, "n");
    ASSERT_TRUE(waitFor("Thanks for playing")) << hostScreenText(s.caller);
    EXPECT_EQ(hostWaitExit(s, exitMs), 0);
    EXPECT_EQ(hostScreenRow(s.caller, 6), centred("Thanks for playing Clayvorantis Sysop Local"));
    expectTerminalGivenBack();
    const std::string ranks = "0\r\nSysop Local\r\nChump\r\n";
    EXPECT_EQ(readFile("RANKS.CLV"), ranks);

    // A second run knows the player: still one row in the rankings. Ctrl-C at
    // the start-level question ends it with the terminal given back.
    ASSERT_TRUE(start());
    ASSERT_TRUE(passIntro()) << hostScreenText(s.caller);
    ASSERT_TRUE(waitFor("Rankings", "Hit any key")) << hostScreenText(s.caller);
    EXPECT_EQ(hostScreenRow(s.caller, 6), "        0     Sysop Local                   Chump");
    EXPECT_EQ(hostScreenRow(s.caller, 7), "");
    EXPECT_EQ(hostScreenRow(s.caller, 8), centred("Hit any key"));
    ASSERT_TRUE(press("Rankings", "Hit any key", " "));
    ASSERT_TRUE(waitFor("What level", "-->")) << hostScreenText(s.caller);
    hostPump(s, 50);
    hostSend(s, "\x03");
    EXPECT_EQ(hostWaitExit(s, exitMs), 130);
    expectTerminalGivenBack();
    EXPECT_EQ(readFile("RANKS.CLV"), ranks);
}

// A round stopped by a key, then the program ended in the middle of the game
// by a signal or by Ctrl-C typed.
struct Ending {
    const char* name;
    bool typed;  // Ctrl-C typed, else SIGTERM sent
    int exitCode;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

struct GameEnding : GameLocal, ::testing::WithParamInterface<Ending> {};

TEST_P(GameEnding, StoppedLineScoresThenTheEndGivesTheTerminalBack) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(passIntro() && press("Rankings", "Hit any key", " ")) << hostScreenText(s.caller);
    ASSERT_TRUE(press("What level", "-->", "30\r"));

    ASSERT_TRUE(waitFor(" Round: 1", "Hit any key")) << hostScreenText(s.caller);
    EXPECT_EQ(hostScreenRow(s.caller, 2), " Level: 30" + std::string(9, ' ') + "Total Score:  0");
    std::string target = hostScreenRow(s.caller, 4);
    ASSERT_EQ(target.size(), 10u) << target;
    int t = target[9] - '0';
    bool fromOne = hostScreenRow(s.caller, 5) == " Starting at 1";
    ASSERT_TRUE(press(" Round: 1", "Hit any key", " "));
    ASSERT_TRUE(waitFor("Pull!")) << hostScreenText(s.caller);

    // The key goes two characters before the target comes out: a near hit.
    size_t targetDrawn = size_t(fromOne ? 10 * t : 80 - 10 * t);
    for (int waited = 0; hostScreenRow(s.caller, 14).size() < targetDrawn - 2 && waited < stepMs; ++waited) hostPump(s, 1);
    hostSend(s, " ");
    ASSERT_TRUE(waitFor("*")) << hostScreenText(s.caller);
    std::string row = hostScreenRow(s.caller, 14);
    size_t star = row.find('*');
    ASSERT_NE(star, std::string::npos);
    int starCol = int(star) + 1;
    EXPECT_LT(starCol, 80) << "the key did not stop the line: " << row;
    // Starting at 7 the line is drawn from its end, left to right.
    std::string drawn = fromOne ? line1 : std::string(line1.rbegin(), line1.rend());
    EXPECT_EQ(row, drawn.substr(0, size_t(starCol - 1)) + "*" + (starCol == 1 ? ">" : ""));

    // The key is seen either before the character at the star's place was
    // drawn (p at the star) or just after the one before it.
    int p1 = fromOne ? starCol : 80 - starCol;
    int p2 = fromOne ? starCol - 1 : 81 - starCol;
    int d1 = std::min(7, std::abs(10 * t - p1)), d2 = std::min(7, std::abs(10 * t - p2));
    std::string remark = waitRemark();

    // Round 2 shows the distance as the average so far.
    ASSERT_TRUE(waitFor(" Round: 2", "Hit any key")) << hostScreenText(s.caller);
    std::string avgRow = hostScreenRow(s.caller, 3);
    int d = -1;
    for (int candidate : {d1, d2})
        if (avgRow == " Round: 2" + std::string(10, ' ') + "Current Avg: " + average(candidate)) d = candidate;
    ASSERT_GE(d, 0) << avgRow << " (distance " << d1 << " or " << d2 << ")";
    const std::vector<std::string>& list = remarksFor(d);
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const std::string& r) { return remark == centred(r); }))
        << "remark for distance " << d << ": " << remark;

    hostPump(s, 50);
    if (GetParam().typed)
        hostSend(s, "\x03");
    else
        kill(s.proc.pid, SIGTERM);
    EXPECT_EQ(hostWaitExit(s, exitMs), GetParam().exitCode);
    expectTerminalGivenBack();
    // A game cut short leaves the rankings file as it was.
    EXPECT_EQ(readFile("RANKS.CLV"), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, GameEnding,
                         ::testing::Values(Ending{"SigTerm", false, 143}, Ending{"CtrlC", true, 130}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
