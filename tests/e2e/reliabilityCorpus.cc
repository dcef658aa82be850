// The committed corpus of broken files (tests/corpus/broken, its README has
// the table): each control file, drop file and rankings file put in a door's
// folder, the door started on it, its message or its way of going on checked,
// its exit code, and RANKS.CLV left as it was, since no game finishes.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

const std::string corpus = std::string(SHARE_DIR) + "/../tests/corpus/broken/";
const std::string ranksText = "7000\r\nAda Lovelace\r\nNovice\r\n";

enum class Start {
    sysop,     // "rangedoor /S" on a terminal: the control file under test
    remote,    // "rangedoor 1" for a caller: the drop file under test
    rankings,  // "rangedoor 1", the introduction played: RANKS.CLV under test
};

struct CorpusCase {
    const char* file;       // in the corpus; nullptr for a file that is missing
    const char* installAs;
    Start start;
    const char* bbsType;    // of the control file, for a remote start
    std::vector<std::string> shown;    // texts on the local screen
    std::vector<std::string> told;     // texts sent to the caller
    std::vector<std::string> absent;   // texts neither screen may show
    int exitCode;           // 143: it runs on, and SIGTERM ends it
};

std::string row(int score, const std::string& name, const std::string& title) {
    std::string s = std::to_string(score);
    s.insert(0, 9 - s.size(), ' ');
    std::string n = name.substr(0, 30);
    n.resize(30, ' ');
    std::string t = title;
    if (t.size() < 15) t.resize(15, ' ');
    return s + "     " + n + t + "\r\n";
}

// With "/S" the sysop's names from the control file stand at the left of
// the status line.
const std::string fastLogon = "\n";
const std::string timeUp = "(*** Time limit exceeded ***)";
const std::string welcome = "any key to continue";
const std::string cannotGoOn = "Sorry, the rankings cannot be read, so the game cannot go on.\r\n";

const std::vector<CorpusCase> cases = {
    {"control/empty.CTL", "CLAYV.CTL", Start::sysop, "", {fastLogon + "ORVEL VARNE"}, {}, {}, 143},
    {"control/binary.CTL", "CLAYV.CTL", Start::sysop, "", {fastLogon + "ORVEL VARNE"}, {}, {}, 143},
    {"control/truncated.CTL", "CLAYV.CTL", Start::sysop, "", {"Invalid Parameter, BBSTYPE RB"}, {}, {"JANE"}, 11},
    // Past the first 255 characters the long line reads "SYSOPFIRST WRONG";
    // that rest of the line is skipped, not read as a line of its own.
    {"control/overlong-line.CTL", "CLAYV.CTL", Start::sysop, "", {fastLogon + "RIGHT LONGLINE"}, {}, {"WRONG"},
     143},
    {"control/ctrl-z-inside.CTL", "CLAYV.CTL", Start::sysop, "", {fastLogon + "BEFORE VARNE"}, {}, {"AFTER"}, 143},
    {"control/lf-only.CTL", "CLAYV.CTL", Start::sysop, "", {fastLogon + "UNIX LINES"}, {}, {}, 143},
    {"control/no-final-line-end.CTL", "CLAYV.CTL", Start::sysop, "", {fastLogon + "LAST LINE"}, {}, {}, 143},
    {"control/bad-status.CTL", "CLAYV.CTL", Start::sysop, "", {"Invalid Parameter, STATUS MAYBE"}, {},
     {"Local mode"}, 11},
    {nullptr, "CLAYV.CTL", Start::sysop, "", {"Configuration file, CLAYV.CTL, is missing!"}, {}, {}, 10},

    // A drop file that says local does not keep the caller off the line.
    {"dropfile/empty.DEF", "DORINFO1.DEF", Start::remote, "RBBS", {"Local: FALSE", "Time left: 0"}, {timeUp},
     {}, 0},
    {"dropfile/truncated.DEF", "DORINFO1.DEF", Start::remote, "RBBS", {"User: CORPUS CALLER", "Time left: 0"},
     {timeUp}, {}, 0},
    {"dropfile/binary.DEF", "DORINFO1.DEF", Start::remote, "RBBS", {"Local: FALSE"}, {timeUp}, {}, 0},
    {"dropfile/overlong-line.DEF", "DORINFO1.DEF", Start::remote, "RBBS",
     {"User: " + std::string(30, 'N') + " CALLER"}, {welcome}, {std::string(31, 'N')}, 143},
    {"dropfile/ctrl-z-inside.DEF", "DORINFO1.DEF", Start::remote, "RBBS", {"Time left: 0"}, {timeUp}, {}, 0},
    {"dropfile/lf-only.DEF", "DORINFO1.DEF", Start::remote, "RBBS", {"User: UNIX CALLER", "Time left: 60"},
     {welcome}, {}, 143},
    {"dropfile/no-final-line-end.DEF", "DORINFO1.DEF", Start::remote, "RBBS", {"Time left: 60"}, {welcome}, {},
     143},
    {nullptr, "DORINFO1.DEF", Start::remote, "RBBS", {"Can't open DORINFO1.DEF"}, {}, {}, 20},
    {"dropfile/short.SYS", "PCBOARD.SYS", Start::remote, "PCB14", {"PCBOARD.SYS is too short (100 bytes)"}, {},
     {}, 100},
    {"dropfile/empty.SYS", "PCBOARD.SYS", Start::remote, "PCB12", {"PCBOARD.SYS is too short (0 bytes)"}, {}, {},
     100},
    {"dropfile/empty.TXT", "CHAIN.TXT", Start::remote, "WWIV", {"Local: FALSE", "Time left: 0"}, {timeUp}, {}, 0},
    {"dropfile/truncated.BBS", "CALLINFO.BBS", Start::remote, "WILDCAT", {"Local: FALSE", "User: CORPUS CALLER"},
     {timeUp}, {}, 0},

    {"rankings/empty.CLV", "RANKS.CLV", Start::rankings, "RBBS", {},
     {"Adding new player to rankings...", row(0, "Corpus Caller", "Chump")}, {}, 143},
    {"rankings/binary.CLV", "RANKS.CLV", Start::rankings, "RBBS", {"RANKS.CLV line 1: the score"}, {cannotGoOn},
     {"Rankings"}, 106},
    {"rankings/truncated.CLV", "RANKS.CLV", Start::rankings, "RBBS", {}, {row(5000, "Ada Lovelace", "Nov")}, {},
     143},
    {"rankings/truncated-score.CLV", "RANKS.CLV", Start::rankings, "RBBS", {},
     {row(5000, "Ada Lovelace", "Novice"), row(12, "", "")}, {}, 143},
    {"rankings/overlong-line.CLV", "RANKS.CLV", Start::rankings, "RBBS", {},
     {row(5000, std::string(300, 'L'), "Novice")}, {}, 143},
    {"rankings/ctrl-z-inside.CLV", "RANKS.CLV", Start::rankings, "RBBS", {}, {row(500, "Alpha", "Novice")},
     {"Beta"}, 143},
    {"rankings/lf-only.CLV", "RANKS.CLV", Start::rankings, "RBBS", {},
     {row(500, "Alpha", "Novice"), row(300, "Beta", "Chump")}, {}, 143},
    {"rankings/no-final-line-end.CLV", "RANKS.CLV", Start::rankings, "RBBS", {}, {row(500, "Alpha", "Novice")},
     {}, 143},
    {"rankings/bad-score.CLV", "RANKS.CLV", Start::rankings, "RBBS",
     {"RANKS.CLV line 1: the score is not a whole number"}, {cannotGoOn}, {"Rankings"}, 106},
    {"rankings/score-too-large.CLV", "RANKS.CLV", Start::rankings, "RBBS",
     {"RANKS.CLV line 1: the score is out of range"}, {cannotGoOn}, {"Rankings"}, 106},
    {"rankings/51-players.CLV", "RANKS.CLV", Start::rankings, "RBBS", {},
     {"  Sorry, this game is too full to add more players.\r\n"}, {"Rankings"}, 0},
    {nullptr, "RANKS.CLV", Start::rankings, "RBBS", {"RANKS.CLV: file not found (error 2)"}, {cannotGoOn},
     {"Rankings"}, 2},
};

std::string readCorpus(const char* file) {
    std::ifstream in(corpus + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool allIn(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& p : parts)
        if (text.find(p) == std::string::npos) return false;
    return true;
}

std::string caseName(const CorpusCase& c) {
    return c.file ? std::string(c.file) + " as " + c.installAs : std::string("no ") + c.installAs;
}

// Returns what went wrong; empty when the case holds.
std::string runCase(const CorpusCase& c) {
    std::string dir = hostTempDir();
    std::string failure;
    writeControlFile(dir);
    if (c.start != Start::sysop)
        hostWriteFile(dir, "CLAYV.CTL", std::string("BBSTYPE ") + c.bbsType + "\r\n");
    writeDorinfo(dir, "1", "CORPUS", "CALLER");
    hostWriteFile(dir, "RANKS.CLV", ranksText);
    std::string installed = c.file ? readCorpus(c.file) : "";
    if (c.file && installed.empty() && std::string(c.file).find("empty") == std::string::npos)
        failure += "corpus file missing; ";
    if (c.file) {
        hostWriteFile(dir, c.installAs, installed);
    } else {
        std::remove((dir + "/" + c.installAs).c_str());
    }
    std::string ranksBefore = hostReadFile(dir, "RANKS.CLV");
    const int waitMs = 20000;
    int exitCode = -1;
    std::string local, told;

    if (c.start == Start::sysop) {
        HostSession s;
        if (!hostStartLocal(s, {RANGEDOOR_PATH, "/S"}, dir)) failure += "could not start; ";
        // The status line, with the names, comes with the first key taken.
        if (c.exitCode == 143) {
            if (!hostWaitText(s, s.caller, "any key to continue", waitMs)) failure += "no welcome; ";
            hostPump(s, 100);
            hostSend(s, " ");
        }
        for (const std::string& text : c.shown)
            if (!hostWaitText(s, s.caller, text, waitMs)) failure += "not shown: " + text + "; ";
        if (c.exitCode == 143 && !s.proc.exited) {
            hostPump(s, 200);
            kill(s.proc.pid, SIGTERM);
        }
        exitCode = hostWaitExit(s, waitMs);
        local = hostScreenText(s.caller);
        if (!hostTermiosSane(s.proc.caller)) failure += "terminal not given back; ";
        hostClose(s);
    } else {
        DoorRun run;
        if (!runStart(run, dir, DoorOptions{})) failure += "could not start; ";
        // A drop-file case answers the welcome, the first key the door takes
        // (and so the first check of the time limit); a rankings case plays
        // the introduction up to the rankings' key. The summary screen stays
        // for a second only: the local screen is looked at as the door goes.
        PlayState state;
        PlayPlan plan;
        plan.stopAtPrompt = c.start == Start::rankings ? 3 : 1;
        bool seen = false;
        int64_t giveUp = hostNowUs() + int64_t(waitMs) * 1000;
        bool stopped = false;
        while (!run.proc.exited && hostNowUs() < giveUp) {
            stopped = playOn(run, state, plan, 20) || stopped;
            seen = seen || allIn(sysopScreen(run), c.shown);
            if (seen && allIn(run.proc.caller.bytes, c.told) && (stopped || c.start != Start::rankings)) break;
        }
        seen = seen || allIn(sysopScreen(run), c.shown);
        if (c.exitCode == 143 && !run.proc.exited) {
            runPump(run, 200);
            hostSignal(run.proc, SIGTERM);
        }
        exitCode = runWaitExit(run, waitMs);
        local = sysopScreen(run);
        told = run.proc.caller.bytes;
        if (!runSysopRestored(run)) failure += "sysop's terminal not given back; ";
        std::string log = hostWithoutDoorLogLines(hostDoorLog(run.proc));
        if (!log.empty()) failure += "stderr: " + log + "; ";
        hostClose(run.proc);
        if (!seen && !allIn(local, c.shown)) failure += "not all shown; ";
        for (const std::string& text : c.told)
            if (told.find(text) == std::string::npos) failure += "not told: " + text + "; ";
    }
    for (const std::string& text : c.absent)
        if (local.find(text) != std::string::npos || told.find(text) != std::string::npos)
            failure += "shown: " + text + "; ";
    if (exitCode != c.exitCode)
        failure += "exit " + std::to_string(exitCode) + " instead of " + std::to_string(c.exitCode) + "; ";
    if (hostReadFile(dir, "RANKS.CLV") != ranksBefore) failure += "RANKS.CLV changed; ";
    if (!saveTempFiles(dir).empty()) failure += "a file was left behind; ";
    if (!failure.empty()) failure += "local screen:\n" + local + "\n";
    hostRemoveTree(dir);
    return failure;
}

TEST(ReliabilityCorpus, EveryBrokenFileGetsItsMessageAndItsExit) {
    std::vector<std::string> failures(cases.size());
    runConcurrently(int(cases.size()), 12, [&](int i) { failures[size_t(i)] = runCase(cases[size_t(i)]); });
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(failures[i], "") << caseName(cases[i]);
    std::printf("[corpus] %zu broken files, each with its message and exit code\n", cases.size());
}

}  // namespace
