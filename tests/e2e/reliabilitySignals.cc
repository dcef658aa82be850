// SIGTERM, SIGINT and SIGHUP at random moments of a game: a local game of
// the sysop ("/S" on a pseudo-terminal) and a remote one. CLAYV_SIGNALS sets
// the runs of each signal and kind of game (the long runs); CLAYV_SEED
// repeats a run's moments.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"
#include "tests/testText.h"

namespace {

// Each run draws its moment from this range, both ends included. A local run counts it from the
// door's start, a remote one from the sight of the title block, so the same number falls at a
// different point of the two games.
const int earliestMs = 200, latestMs = 26000;

// A run finds its case by index into the table below, and the slowest end is kept under the same
// index.
struct Case {
    bool remote;
    int signal;
    // Holds only when the signal was sent; a game that ended first must give 0 instead. Most
    // entries are 128 plus the signal's number: SIGTERM is 15, so 143.
    int exitCode;
};
// A remote door takes SIGHUP as the caller's hang-up and ends in order; a
// local one has lost the sysop's terminal.
const Case cases[] = {{false, SIGTERM, 143}, {false, SIGINT, 130}, {false, SIGHUP, 129},
                      {true, SIGTERM, 143},  {true, SIGINT, 130},  {true, SIGHUP, 0}};

// Filled in by one run and judged later by the test. A run that could not start keeps exitCode at
// -1 and sent at false, so it fails the check for 0 as well as the one for an empty failure.
struct SignalResult {
    int caseIndex = 0;
    int momentMs = 0;
    bool sent = false;
    int exitCode = -1;
    int64_t latencyUs = 0;
    std::string failure;
};

// Both kinds of game only require that the file still parses at the end, since a game may have
// saved a new entry before its signal came.
const std::vector<RankLine> ranksBefore = {{7000, "Ada Lovelace", "Novice"}};

// Rows 1 to 24: the screen without the status line, whose clock moves.
std::string gameScreen(HostSession& s) {
    std::string out;
    // The newline after each row, the last included, is what hasRow relies on to match whole rows.
    for (int row = 1; row <= 24; ++row) out += hostScreenRow(s.caller, row) + "\n";
    return out;
}

bool hasRow(const std::string& screen, const std::string& row) {
    // The second test is for the top row, which has no newline before it.
    return screen.find("\n" + row + "\n") != std::string::npos || screen.rfind(row + "\n", 0) == 0;
}

// The keys for the prompt the local screen shows; empty when it shows none.
std::string localKeys(const std::string& screen) {
    // The whole row must match: a plain search for the arrow would also hit the "Play again" row
    // and send it the wrong keys.
    if (hasRow(screen, "-->")) return "30\r";
    if (hasRow(screen, "  Play again (y/n) -->")) return "n";
    if (screen.find("any key to continue") != std::string::npos || screen.find("Hit any key") != std::string::npos ||
        screen.find("<More>") != std::string::npos)
        return " ";
    return "";
}

// The sysop plays on the local screen until the signal's moment, then the
// signal is sent; a key is answered once the screen has settled, and typed
// again when the screen stays as it was (a key that came before the door's
// wait is thrown away).
SignalResult localRun(int caseIndex, int momentMs) {
    SignalResult r;
    r.caseIndex = caseIndex;
    r.momentMs = momentMs;
    const Case& c = cases[caseIndex];
    std::string dir = hostTempDir();
    std::ifstream ctl(std::string(SHARE_DIR) + "/CLAYV.CTL", std::ios::binary);
    std::stringstream text;
    text << ctl.rdbuf();
    hostWriteFile(dir, "CLAYV.CTL", text.str());
    hostWriteFile(dir, "RANKS.CLV", rankFileText(ranksBefore));
    HostSession s;
    bool started = hostStartLocal(s, {RANGEDOOR_PATH, "/S"}, dir);
    if (!started) {
        r.failure = "could not start";
        hostRemoveTree(dir);
        return r;
    }
    // From here the loop below either reaches this moment or sees the door exit.
    int64_t due = hostNowUs() + int64_t(momentMs) * 1000;
    std::string screen, answered;
    int64_t changed = hostNowUs(), answeredAt = 0;
    while (!s.proc.exited && hostNowUs() < due) {
        hostPump(s, 5);
        std::string now = gameScreen(s);
        if (now != screen) {
            screen = now;
            changed = hostNowUs();
        }
        std::string keys = localKeys(screen);
        // Any change restarts these 60 ms, so a screen still being drawn gets no key.
        bool settled = hostNowUs() - changed > 60000;
        // With the screen unchanged since the last key, the same key goes out again only after 2.5
        // seconds; a changed screen needs just the 60 ms.
        bool lost = screen == answered && hostNowUs() - answeredAt > 2500000;
        if (!keys.empty() && settled && (screen != answered || lost)) {
            hostSend(s, keys);
            answered = screen;
            answeredAt = hostNowUs();
        }
    }
    // A door that has already exited gets no signal, as its process id may no longer be its own;
    // sent then stays false.
    if (!s.proc.exited) {
        kill(s.proc.pid, c.signal);
        r.sent = true;
    }
    int64_t sentAt = hostNowUs();
    r.exitCode = hostWaitExit(s, 10000);
    r.latencyUs = hostNowUs() - sentAt;
    if (!hostTermiosSane(s.proc.caller)) r.failure += " terminal left in raw mode;";
    if (!s.caller.cursorVisible) r.failure += " cursor hidden;";
    std::string sgr = lastSgr(s.caller.bytes);
    // SGR 0 resets all attributes, so any other last sequence would leave the sysop's shell
    // coloured. An empty result passes too.
    if (sgr != "0" && !sgr.empty()) r.failure += " last colour " + sgr + ";";
    int row = 0, col = 0;
    hostScreenCursor(s.caller, row, col);
    if (row != 26 || col != 1) r.failure += " cursor at " + std::to_string(row) + "," + std::to_string(col) + ";";
    std::vector<RankLine> entries;
    if (!rankFileParse(hostReadFile(dir, "RANKS.CLV"), entries)) r.failure += " RANKS.CLV broken;";
    hostClose(s);
    hostRemoveTree(dir);
    return r;
}

SignalResult remoteRun(int caseIndex, int momentMs) {
    SignalResult r;
    r.caseIndex = caseIndex;
    r.momentMs = momentMs;
    const Case& c = cases[caseIndex];
    std::string dir = hostTempDir();
    writeControlFile(dir);
    writeDorinfo(dir, "1", "SIGNALLED", "CALLER");
    hostWriteFile(dir, "RANKS.CLV", rankFileText(ranksBefore));
    DoorRun run;
    if (!runStart(run, dir, DoorOptions{})) {
        r.failure = "could not start";
        hostRemoveTree(dir);
        return r;
    }
    // Keeps the signal from falling due during the wait for the title block; the real moment is
    // set once that wait is over.
    run.actionAtUs = INT64_MAX;
    run.action = HostAction::sendSignal;
    run.actionSignal = c.signal;
    if (runWaitText(run, "GateWright", 0, 15000) == std::string::npos) r.failure = "no title block;";
    run.actionAtUs = hostNowUs() + int64_t(momentMs) * 1000;
    PlayState state;
    // The 60 seconds outlast the latest moment of 26, so the signal falls due within the play. The
    // result is not looked at, because the door may end by the signal or by the game's own end.
    playOn(run, state, PlayPlan{}, 60000);
    r.exitCode = runWaitExit(run, 10000);
    r.sent = run.actionDoneUs != 0;
    // Timed from the sending to the recorded exit, so the checks in between add nothing.
    r.latencyUs = r.sent ? run.proc.exitedUs - run.actionDoneUs : 0;
    if (!runSysopRestored(run)) r.failure += " sysop's terminal not given back;";
    if (!runCallerModesRestored(run)) r.failure += " caller's line not given back;";
    std::vector<RankLine> entries;
    if (!rankFileParse(hostReadFile(dir, "RANKS.CLV"), entries)) r.failure += " RANKS.CLV broken;";
    std::string log = hostWithoutDoorLogLines(hostDoorLog(run.proc));
    if (!log.empty()) r.failure += " stderr: " + log;
    hostClose(run.proc);
    hostRemoveTree(dir);
    return r;
}

TEST(ReliabilitySignals, EverySignalEndsTheDoorInOrder) {
    int each = reliabilityCount("CLAYV_SIGNALS", 1);
    uint32_t seed = reliabilitySeed("CLAYV_SIGNALS");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(earliestMs, latestMs);
    const int kinds = int(sizeof cases / sizeof cases[0]);
    int count = kinds * each;
    std::vector<int> moments;
    // All moments are drawn before any run starts, in index order, so the seed alone fixes them
    // however the threads interleave.
    for (int i = 0; i < count; ++i) moments.push_back(moment(random));
    std::vector<SignalResult> results(static_cast<size_t>(count));
    // Each run writes only its own slot, so no lock is needed. The remainder deals the cases out
    // in turn: of six, run 7 takes case 1, the local SIGINT.
    runConcurrently(count, 10, [&](int i) {
        int caseIndex = i % kinds;
        results[size_t(i)] = cases[caseIndex].remote ? remoteRun(caseIndex, moments[size_t(i)])
                                                     : localRun(caseIndex, moments[size_t(i)]);
    });

    int sent = 0, ended = 0;
    std::vector<int64_t> worst(static_cast<size_t>(kinds), 0);
    for (const SignalResult& r : results) {
        const Case& c = cases[r.caseIndex];
        SCOPED_TRACE(std::string(c.remote ? "remote" : "local") + " game, " + strsignal(c.signal) + " at " +
                     std::to_string(r.momentMs) + " ms");
        EXPECT_EQ(r.failure, "");
        // The game was over before its moment: that is no failure, but it must have ended with 0,
        // and its latency is left out of the slowest times.
        if (!r.sent) {
            ++ended;
            EXPECT_EQ(r.exitCode, 0) << "the game ended before the signal";
            continue;
        }
        ++sent;
        EXPECT_EQ(r.exitCode, c.exitCode);
        worst[size_t(r.caseIndex)] = std::max(worst[size_t(r.caseIndex)], r.latencyUs);
    }
    std::printf("[signals] seed %u: %d runs, %d signalled, %d games ended before their moment; slowest end:",
                seed, count, sent, ended);
    // A kind of game with no signalled run shows 0.000 s here.
    for (int k = 0; k < kinds; ++k)
        std::printf(" %s %s %.3f s;", cases[k].remote ? "remote" : "local", sigabbrev_np(cases[k].signal),
                    worst[size_t(k)] / 1e6);
    std::printf("\n");
}

}  // namespace
