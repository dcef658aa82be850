// A hostile caller: random bytes from a fixed seed, broken escape sequences,
// NUL and 0xFF, poured into every kind of wait of a remote game. The door must
// not crash and must still answer: after the flood the game plays on to its
// end. Its size is printed; the benchmark holds it against a quiet game's.
// CLAYV_FLOOD_MS sets how long each flood lasts (the long runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"

namespace {

// With 30 players the rankings pause at the More prompt after the 18th row.
// The prompts of a game are then: 0 to 2 the introduction, 3 More, 4 the
// rankings' key, 5 the start level, 6 the first round's key, ..., 15 play
// again.
struct Wait {
    const char* name;
    int prompt;          // the prompt at which the flood begins
    bool onNumberLine;   // it begins once that round's line is drawn
};
const Wait waits[] = {
    {"introduction key", 0, false}, {"More prompt", 3, false},  {"start-level line", 5, false},
    {"number line", 6, true},       {"play again", 15, false},
};

struct FloodResult {
    uint64_t accepted = 0;
    size_t answered = 0;   // bytes the door sent the caller from the flood to its end
    long rssBeforeKb = -1;
    long rssAfterKb = -1;
    int exitCode = -1;
    double seconds = 0;
    std::string failure;
};

FloodResult floodOnce(const Wait& wait, int floodMs) {
    FloodResult r;
    std::string dir = hostTempDir();
    writeControlFile(dir);
    writeDorinfo(dir, "1", "HOSTILE", "CALLER");
    std::vector<RankLine> players;
    for (int i = 0; i < 30; ++i) players.push_back({90000 - 1000 * i, "Player " + std::to_string(i), "Marksman"});
    hostWriteFile(dir, "RANKS.CLV", rankFileText(players));
    DoorRun run;
    DoorOptions options;
    options.sysopTerminal = false;
    if (!runStart(run, dir, options)) {
        r.failure = "could not start";
        hostRemoveTree(dir);
        return r;
    }
    PlayState state;
    PlayPlan plan;
    plan.stopAtPrompt = wait.prompt;
    if (!playOn(run, state, plan, 90000) || run.proc.exited) r.failure = "did not reach the wait";
    if (wait.onNumberLine && r.failure.empty()) {
        size_t from = run.proc.caller.bytes.size();
        runSend(run, " ");
        if (runWaitText(run, "Pull!", from, 10000) == std::string::npos) r.failure = "no number line";
        runPump(run, 50);
    }
    if (r.failure.empty()) {
        r.rssBeforeKb = hostRssKiB(run.proc.pid);
        int64_t start = hostNowUs();
        size_t sentBefore = run.proc.caller.bytes.size();
        FloodStream stream;
        r.accepted = hostFlood(run.proc, stream, floodMs);
        // The game plays on from wherever the bytes took it; the door's
        // size is sampled while it does.
        plan.stopAtPrompt = -1;
        state.answered = run.proc.caller.bytes.size();
        for (int64_t giveUp = hostNowUs() + 240000000; !run.proc.exited && hostNowUs() < giveUp;) {
            playOn(run, state, plan, 500);
            if (!run.proc.exited) r.rssAfterKb = std::max(r.rssAfterKb, hostRssKiB(run.proc.pid));
        }
        r.seconds = (hostNowUs() - start) / 1e6;
        r.answered = run.proc.caller.bytes.size() - sentBefore;
    }
    r.exitCode = runWaitExit(run, 10000);
    std::string log = hostWithoutDoorLogLines(hostDoorLog(run.proc));
    if (!log.empty()) r.failure += " stderr: " + log;
    hostClose(run.proc);
    hostRemoveTree(dir);
    return r;
}

TEST(ReliabilityHostile, FloodsAtEveryWaitLeaveTheDoorAnsweringToItsEnd) {
    int floodMs = reliabilityCount("CLAYV_FLOOD_MS", 2000);
    const int count = int(sizeof waits / sizeof waits[0]);
    std::vector<FloodResult> flooded(static_cast<size_t>(count));
    runConcurrently(count, count, [&](int i) { flooded[size_t(i)] = floodOnce(waits[i], floodMs); });
    for (int i = 0; i < count; ++i) {
        const FloodResult& r = flooded[size_t(i)];
        SCOPED_TRACE(waits[i].name);
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_GT(r.accepted, 0u);
        EXPECT_GT(r.answered, 0u);
        std::printf("[flood] %s: %d ms, %llu bytes taken by the line, %zu sent back, VmRSS %ld -> %ld KiB, ended %d "
                    "after %.1f s\n",
                    waits[i].name, floodMs, (unsigned long long)r.accepted, r.answered, r.rssBeforeKb, r.rssAfterKb,
                    r.exitCode, r.seconds);
    }
}

}  // namespace
