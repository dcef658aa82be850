// Many nodes of one BBS in one folder, sharing RANKS.CLV: twenty doors
// finishing their games at the same moment, one player on two nodes, and two
// new players racing for the last place.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"

namespace {

const int gameMs = 120000;

struct Node {
    std::string node;
    DoorRun run;
    PlayState state;
    PlayPlan plan;
    bool ready = false;     // waiting at the key before its save
    bool saved = false;     // "Play again" came
    bool refused = false;   // told the game is too full
    int exitCode = -1;
    std::string failure;
};

void waitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Plays to the key before the save, reports ready, presses it when go is
// set, and plays on to the end.
void playNode(Node& n, const std::string& dir, std::atomic<int>& ready, const std::atomic<bool>& go) {
    DoorOptions options;
    options.parameter = n.node;
    options.sysopTerminal = false;
    if (!runStart(n.run, dir, options)) {
        n.failure = "could not start";
        ++ready;
        return;
    }
    n.plan.stopBeforeSave = true;
    n.ready = playOn(n.run, n.state, n.plan, gameMs) && !n.run.proc.exited;
    if (!n.ready) n.failure = "did not reach its save";
    ++ready;
    waitFor(go);
    if (n.ready) pressSaveKey(n.run, n.state);
    n.plan.stopBeforeSave = false;
    playOn(n.run, n.state, n.plan, 30000);
    n.exitCode = runWaitExit(n.run, 10000);
    n.saved = n.run.proc.caller.bytes.find("Play again") != std::string::npos;
    n.refused = n.run.proc.caller.bytes.find("  Sorry, this game is too full to add more players.\r\n") != std::string::npos;
    std::string log = hostWithoutDoorLogLines(hostDoorLog(n.run.proc));
    if (!log.empty()) n.failure += " stderr: " + log;
}

std::string playerOf(int i) { return "Node" + std::to_string(i) + " Player"; }

TEST(ReliabilityNodes, TwentyNodesFinishAtOnceAndEveryResultIsKept) {
    std::string dir = hostTempDir();
    writeControlFile(dir);
    const std::vector<RankLine> before = {{60000, "Old Timer", "Ringer"}, {9000, "Ada Lovelace", "Novice"},
                                          {2500, "Cy Young", "Chump"}};
    hostWriteFile(dir, "RANKS.CLV", rankFileText(before));
    // Nodes 1 and 2 are one player: node 1 aims, node 2 only plays one level
    // and saves last, after the others.
    const int count = 20;
    std::vector<Node> nodes(count);
    for (int i = 0; i < count; ++i) {
        nodes[size_t(i)].node = std::to_string(i + 1);
        writeDorinfo(dir, nodes[size_t(i)].node, "NODE" + std::to_string(i == 1 ? 1 : i + 1), "PLAYER");
        nodes[size_t(i)].plan.startLevel = "15";
        nodes[size_t(i)].plan.aimedLevels = i == 1 ? 0 : 1;
    }
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, goLast{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(playNode, std::ref(nodes[size_t(i)]), dir, std::ref(ready), std::cref(i == 1 ? goLast : go));
    while (ready < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int64_t released = hostNowUs();
    go = true;
    for (int i = 0; i < count; ++i) {
        if (i != 1) threads[size_t(i)].join();
    }
    int64_t allSaved = hostNowUs();
    goLast = true;
    threads[1].join();

    // Each player's best: what the doors reported; node 1 and 2 share one.
    std::map<std::string, std::pair<int32_t, std::string>> best;
    for (const RankLine& e : before) best[e.name] = {e.score, e.title};
    int scored = 0;
    for (int i = 0; i < count; ++i) {
        Node& n = nodes[size_t(i)];
        SCOPED_TRACE("node " + n.node);
        EXPECT_EQ(n.failure, "");
        EXPECT_EQ(n.exitCode, 0);
        EXPECT_TRUE(n.saved);
        ASSERT_EQ(n.state.finalScores.size(), 1u);
        ASSERT_EQ(n.state.titles.size(), 1u);
        int32_t score = std::stoi(n.state.finalScores[0]);
        scored += score > 0;
        std::string name = playerOf(i == 1 ? 1 : i + 1);
        auto it = best.find(name);
        if (it == best.end() || it->second.first < score) best[name] = {score, n.state.titles[0]};
    }
    int32_t aimed = std::stoi(nodes[0].state.finalScores[0]);
    EXPECT_GT(aimed, 0) << "node 1 scored nothing, so the better score of its player is not shown";
    EXPECT_EQ(std::stoi(nodes[1].state.finalScores[0]), 0);

    std::vector<RankLine> entries;
    ASSERT_TRUE(rankFileParse(hostReadFile(dir, "RANKS.CLV"), entries)) << hostReadFile(dir, "RANKS.CLV");
    EXPECT_EQ(entries.size(), best.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        auto it = best.find(entries[i].name);
        ASSERT_NE(it, best.end()) << entries[i].name;
        EXPECT_EQ(entries[i].score, it->second.first) << entries[i].name;
        EXPECT_EQ(entries[i].title, it->second.second) << entries[i].name;
        if (i > 0) {
            EXPECT_GE(entries[i - 1].score, entries[i].score) << "out of order at " << i;
        }
    }
    EXPECT_EQ(saveTempFiles(dir), std::vector<std::string>());
    std::printf("[nodes] 19 doors pressed their last key at once and all had saved and ended %.3f s later; %d of "
                "the 20 scored; %zu players in "
                "RANKS.CLV; node 1's player kept %d over node 2's 0\n",
                (allSaved - released) / 1e6, scored, entries.size(), aimed);
    for (Node& n : nodes) hostClose(n.run.proc);
    hostRemoveTree(dir);
}

// 49 players in the file; two new players on two nodes. With together, both
// press the key before their saves at once, so the second saver is refused
// in its save; else node 1 saves first and node 2, finishing its game later,
// is refused when it takes the file again after its game.
void raceForTheLastPlace(bool together, std::string& report) {
    std::string dir = hostTempDir();
    writeControlFile(dir);
    writeDorinfo(dir, "1", "FIRST", "NEWCOMER");
    writeDorinfo(dir, "2", "SECOND", "NEWCOMER");
    std::vector<RankLine> before;
    for (int i = 0; i < 49; ++i) before.push_back({100000 - 1000 * i, "Regular " + std::to_string(i), "Marksman"});
    hostWriteFile(dir, "RANKS.CLV", rankFileText(before));

    Node a, b;
    a.node = "1";
    b.node = "2";
    std::atomic<int> ready{0};
    std::atomic<bool> goA{false}, goB{false};
    std::thread ta(playNode, std::ref(a), dir, std::ref(ready), std::cref(goA));
    if (together) {
        std::thread tb(playNode, std::ref(b), dir, std::ref(ready), std::cref(goB));
        while (ready < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        goA = true;
        goB = true;
        ta.join();
        tb.join();
    } else {
        // Node 2's game is still on when node 1 saves.
        DoorOptions options;
        options.parameter = "2";
        options.sysopTerminal = false;
        ASSERT_TRUE(runStart(b.run, dir, options));
        PlayPlan rounds;
        rounds.stopAtPrompt = 9;  // the last round's key
        ASSERT_TRUE(playOn(b.run, b.state, rounds, gameMs) && !b.run.proc.exited);
        while (ready < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        goA = true;
        ta.join();
        playOn(b.run, b.state, PlayPlan{}, gameMs);
        b.exitCode = runWaitExit(b.run, 10000);
        b.saved = b.run.proc.caller.bytes.find("Play again") != std::string::npos;
        b.refused = b.run.proc.caller.bytes.find("  Sorry, this game is too full to add more players.\r\n") != std::string::npos;
        EXPECT_NE(b.run.proc.caller.bytes.find("Your title: "), std::string::npos) << "node 2 did not finish its game";
    }
    EXPECT_EQ(a.failure, "");
    EXPECT_EQ(b.failure, "");
    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(b.exitCode, 0);
    EXPECT_EQ(a.refused + b.refused, 1) << "exactly one of the two is refused";
    EXPECT_EQ(a.saved + b.saved, 1);
    EXPECT_NE(a.refused, a.saved);
    Node& winner = a.saved ? a : b;
    std::vector<RankLine> expected = before;
    expected.push_back({0, &winner == &a ? "First Newcomer" : "Second Newcomer", "Chump"});
    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), rankFileText(expected));
    EXPECT_EQ(saveTempFiles(dir), std::vector<std::string>());
    report += std::string(together ? "together: " : "one after the other: ") + "node " + winner.node +
              " kept the place, node " + (&winner == &a ? b.node : a.node) + " was refused; ";
    hostClose(a.run.proc);
    hostClose(b.run.proc);
    hostRemoveTree(dir);
}

TEST(ReliabilityNodes, TwoNewPlayersForTheLastPlaceOneIsRefused) {
    std::string reportTogether, reportInTurn;
    std::thread inTurn([&] { raceForTheLastPlace(false, reportInTurn); });
    raceForTheLastPlace(true, reportTogether);
    inTurn.join();
    std::printf("[too full] %s%s\n", reportTogether.c_str(), reportInTurn.c_str());
}

}  // namespace
