// The caller hangs up at random moments of a remote game, in the three ways a
// host sees it: the pty's master closed, SIGHUP from the host with the line
// still there, and the socket closed. CLAYV_HANGUPS sets the count (the long
// runs); CLAYV_SEED repeats a run's moments.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"

namespace {

const std::vector<RankLine> ranksBefore = {
    {9000, "Ada Lovelace", "Novice"}, {4000, "Bob Stone", "Novice"}, {100, "Cy Young", "Chump"}};

// A game at level 30 with no shot fired lasts about 25 s; the moments spread
// over it and a little past its save.
const int earliestMs = 200, latestMs = 27000;
const int64_t servedWithinUs = 1000000;

const char* const kindNames[] = {"pty closed", "SIGHUP, line kept", "socket closed"};

struct HangUpResult {
    int kind = 0;
    int momentMs = 0;
    bool hungUp = false;     // the moment came before the game ended
    bool atWait = false;     // the door was waiting for a key then
    int exitCode = -1;
    int64_t latencyUs = 0;
    bool sysopGivenBack = false;
    bool lineGivenBack = true;
    bool ranksWhole = false;
    bool ranksHaveCaller = false;
    bool saved = false;      // the game's save had happened
    std::string failure;
};

// A game has 14 prompts: three introduction screens, the rankings, the start
// level, five rounds, the average, the title, the rankings again, play again.
const int promptsOfAGame = 14;

// momentMs from the title block, or, with atPrompt >= 0, delayMs after that
// prompt came while the door waits for its key.
HangUpResult hangUpOnce(int index, int momentMs, int atPrompt) {
    HangUpResult r;
    r.kind = index % 3;
    r.momentMs = momentMs;
    std::string dir = hostTempDir();
    writeControlFile(dir);
    std::string last = "H" + std::to_string(index);
    writeDorinfo(dir, "1", "CALLER", last);
    hostWriteFile(dir, "RANKS.CLV", rankFileText(ranksBefore));

    DoorOptions options;
    options.line = r.kind == 2 ? CallerLineKind::socket : CallerLineKind::pty;
    DoorRun run;
    if (!runStart(run, dir, options)) {
        r.failure = "could not start";
        hostRemoveTree(dir);
        return r;
    }
    run.actionAtUs = INT64_MAX;
    if (r.kind == 1) {
        run.action = HostAction::sendSignal;
        run.actionSignal = SIGHUP;
    } else {
        run.action = HostAction::closeLine;
    }
    // The moments count from the door's title block: its line is open then.
    if (runWaitText(run, "GateWright", 0, 15000) == std::string::npos) r.failure = "no title block";
    if (atPrompt < 0) run.actionAtUs = hostNowUs() + int64_t(momentMs) * 1000;

    PlayState state;
    PlayPlan plan;
    plan.stopAtPrompt = atPrompt;
    if (!playOn(run, state, plan, 60000)) r.failure = "the door did not end";
    if (atPrompt >= 0 && !run.proc.exited) run.actionAtUs = hostNowUs() + int64_t(momentMs) * 1000;
    r.exitCode = runWaitExit(run, 10000);
    r.hungUp = run.actionDoneUs != 0;
    r.latencyUs = r.hungUp ? run.proc.exitedUs - run.actionDoneUs : 0;
    r.atWait = r.hungUp && endsAtPrompt(run.proc.caller.bytes, run.callerSeenAtAction);
    r.sysopGivenBack = runSysopRestored(run);
    if (r.kind == 1) r.lineGivenBack = runCallerModesRestored(run);
    r.saved = run.proc.caller.bytes.find("Play again") != std::string::npos;

    std::vector<RankLine> entries;
    std::string ranks = hostReadFile(dir, "RANKS.CLV");
    r.ranksWhole = rankFileParse(ranks, entries);
    std::vector<RankLine> withCaller = ranksBefore;
    withCaller.push_back({0, "Caller " + last, "Chump"});
    r.ranksHaveCaller = ranks == rankFileText(withCaller);
    if (!r.ranksHaveCaller && ranks != rankFileText(ranksBefore)) r.failure += " RANKS.CLV: " + ranks;
    std::string log = hostWithoutDoorLogLines(hostDoorLog(run.proc));
    if (!log.empty()) r.failure += " stderr: " + log;
    hostClose(run.proc);
    hostRemoveTree(dir);
    return r;
}

TEST(ReliabilityHangUp, EveryHangUpEndsTheDoorInOrder) {
    int count = reliabilityCount("CLAYV_HANGUPS", 5);
    uint32_t seed = reliabilitySeed("CLAYV_HANGUPS");
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(earliestMs, latestMs);
    // Every other run hangs up while the door waits for a key, at a random
    // prompt, up to 300 ms after it came.
    std::uniform_int_distribution<int> prompt(0, promptsOfAGame - 1), delay(0, 300);
    std::vector<int> moments, atPrompts;
    for (int i = 0; i < count; ++i) {
        bool atPrompt = i % 2 == 1;
        atPrompts.push_back(atPrompt ? prompt(random) : -1);
        moments.push_back(atPrompt ? delay(random) : moment(random));
    }
    std::vector<HangUpResult> results(static_cast<size_t>(count));
    runConcurrently(count, 10, [&](int i) {
        results[size_t(i)] = hangUpOnce(i, moments[size_t(i)], atPrompts[size_t(i)]);
    });

    int atWait = 0, inPause = 0, afterEnd = 0, served = 0, afterSave = 0;
    int64_t worstAtWait = 0, worstInPause = 0;
    for (const HangUpResult& r : results) {
        SCOPED_TRACE("hang-up " + std::string(kindNames[r.kind]) + " at " + std::to_string(r.momentMs) + " ms");
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.sysopGivenBack) << "the sysop's terminal was not given back";
        EXPECT_TRUE(r.lineGivenBack) << "the caller's line kept the door's modes";
        EXPECT_TRUE(r.ranksWhole);
        if (r.saved) ++afterSave;
        if (!r.hungUp) {
            ++afterEnd;
            continue;
        }
        // How soon the door ends is printed here and held to its second by
        // the benchmark's ends part; here it must end, in order.
        if (r.latencyUs <= servedWithinUs) ++served;
        if (r.atWait) {
            ++atWait;
            worstAtWait = std::max(worstAtWait, r.latencyUs);
        } else {
            ++inPause;
            worstInPause = std::max(worstInPause, r.latencyUs);
        }
    }
    std::printf("[hang-ups] seed %u: %d runs, %d at a key wait (worst %.3f s), %d during output or a pause "
                "(worst %.3f s), %d ended within 1 s, %d after the game had ended, %d after the save\n",
                seed, count, atWait, worstAtWait / 1e6, inPause, worstInPause / 1e6, served, afterEnd, afterSave);
}

}  // namespace
