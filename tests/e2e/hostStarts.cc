// The door as today's hosts start it, through the real binary: the caller on
// a pseudo-terminal left in cooked mode that is the door's standard input,
// output and error and its controlling terminal (ENiGMA's stdio mode,
// Synchronet's standard I/O doors), with the host's own drop files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

const int waitMs = 15000;

std::string enigmaFixture(const std::string& name) {
    std::ifstream in(std::string(SHARE_DIR) + "/../tests/fixtures/enigma-0.5/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sysop's shell, should the door ever run one: it leaves a mark.
void writeMarkingShell(const std::string& dir) {
    hostWriteFile(dir, "shell.sh", "#!/bin/sh\n: > \"" + dir + "/SHELL-RAN\"\n");
    chmod((dir + "/shell.sh").c_str(), 0755);
}

bool startOnHostPty(DoorRun& run, const std::string& dir, const std::vector<std::string>& parameters) {
    run = DoorRun{};
    HostDoorStart start;
    start.args = {RANGEDOOR_PATH};
    start.args.insert(start.args.end(), parameters.begin(), parameters.end());
    start.dir = dir;
    start.env = {"COMSPEC=" + dir + "/shell.sh", "SHELL=" + dir + "/shell.sh"};
    start.caller = HostLine::pty;       // cooked, as openpty leaves it
    start.control = HostControl::caller;
    return hostStart(run.proc, start);
}

// Answers every "any key" or "<More>" prompt with a blank, once the door has been quiet
// for a moment, until the caller's output after `from` holds text: the
// position after it, or npos.
size_t answerUntil(DoorRun& run, const std::string& text, size_t from, int timeoutMs) {
    const std::string& out = run.proc.caller.bytes;
    size_t answered = from;
    size_t lastSize = out.size();
    int64_t quietSince = hostNowUs();
    int64_t giveUp = hostNowUs() + int64_t(timeoutMs) * 1000;
    while (hostNowUs() < giveUp && !run.proc.exited) {
        runPump(run, 20);
        size_t at = out.find(text, from);
        if (at != std::string::npos) return at + text.size();
        if (out.size() != lastSize) {
            lastSize = out.size();
            quietSince = hostNowUs();
            continue;
        }
        size_t prompt = std::string::npos;
        for (const char* key : {"any key to continue", "Hit any key", "<More>"}) {
            size_t p = out.rfind(key);
            if (p != std::string::npos && (prompt == std::string::npos || p > prompt)) prompt = p;
        }
        if (prompt != std::string::npos && prompt >= answered && hostNowUs() - quietSince > 300000) {
            runSend(run, " ");
            answered = out.size();
        }
    }
    return std::string::npos;
}

// The keys that were the sysop's on the local console: Alt-D (a shell) and
// Alt-H (the help box) as a terminal sends them, and the arrows that add
// and take time.
const std::string sysopKeys = "\x1b" "d" "\x1b" "h" "\x1b[A" "\x1b[B" "\x1b[C" "\x1b[D";

std::vector<std::string> localDoorSys(const std::string& minutes) {
    return {"COM0:", "0", "8", "1", "0", "Y", "Y", "Y", "Y", "Pty Caller", "Testville", "1", "2", "PW", "100",
            "24", "12/22/26", "3600", minutes, "GR"};
}

class HostStarts : public ::testing::Test {
protected:
    void TearDown() override {
        hostClose(run.proc);
        if (!dir.empty()) hostRemoveTree(dir);
    }
    DoorRun run;
    std::string dir;
};

// A host that runs the door on a pseudo-terminal with a DOOR.SYS saying
// local (COM0:, a speed of 0): the caller types the sysop's keys at the
// welcome and at the start-level question and gets none of them; they are
// the game's keys (echoed as "." and letters at the question), and the game
// plays on to its end.
TEST_F(HostStarts, ACallerOnAPtyWithALocalDoorSysGetsNoneOfTheSysopsKeys) {
    dir = hostDoorFolder({"BBSTYPE DOORSYS", "STATUS ON"});
    ASSERT_FALSE(dir.empty());
    writeMarkingShell(dir);
    hostWriteFile(dir, "DOOR.SYS", hostDosText(localDoorSys("60")));
    ASSERT_TRUE(startOnHostPty(run, dir, {"1"}));

    size_t at = runWaitText(run, "any key to continue", 0, waitMs);
    ASSERT_NE(at, std::string::npos) << run.proc.caller.bytes;
    runPump(run, 300);
    runSend(run, sysopKeys);
    at = answerUntil(run, "\r\n-->", at, 60000);
    ASSERT_NE(at, std::string::npos) << run.proc.caller.bytes;
    runPump(run, 300);
    runSend(run, sysopKeys);
    size_t echoed = runWaitText(run, ".d.h....", at, waitMs);
    EXPECT_NE(echoed, std::string::npos) << run.proc.caller.bytes.substr(at);
    runSend(run, std::string(8, '\b') + "1\r");

    PlayState state;
    state.answered = run.proc.caller.bytes.size();
    PlayPlan plan;
    EXPECT_TRUE(playOn(run, state, plan, 120000));
    EXPECT_EQ(runWaitExit(run, waitMs), 0);
    const std::string& out = run.proc.caller.bytes;
    EXPECT_NE(out.find("Thanks for playing Clayvorantis Pty Caller"), std::string::npos);
    EXPECT_EQ(out.find("Sysop"), std::string::npos) << "no stand-by line for a shell or a sysop screen";
    EXPECT_EQ(out.find("Help - - -"), std::string::npos);
    EXPECT_EQ(out.find("Com port information"), std::string::npos) << "the sysop's screen stays off the line";
    EXPECT_FALSE(hostFileExists(dir, "SHELL-RAN"));
    EXPECT_NE(hostReadFile(dir, "RANKS.CLV").find("Pty Caller"), std::string::npos);
    EXPECT_TRUE(runCallerModesRestored(run));
}

// The same host with two minutes left: the caller's arrows (twenty ups,
// forty minutes had they been the sysop's) give no time, and the time limit
// ends the door a minute in.
TEST_F(HostStarts, ACallersArrowsGiveNoTime) {
    dir = hostDoorFolder({"BBSTYPE DOORSYS", "STATUS ON"});
    ASSERT_FALSE(dir.empty());
    writeMarkingShell(dir);
    hostWriteFile(dir, "DOOR.SYS", hostDosText(localDoorSys("2")));
    ASSERT_TRUE(startOnHostPty(run, dir, {"1"}));
    ASSERT_NE(runWaitText(run, "any key to continue", 0, waitMs), std::string::npos) << run.proc.caller.bytes;
    std::string ups;
    for (int i = 0; i < 20; ++i) ups += "\x1b[A";
    runSend(run, ups);
    int64_t started = hostNowUs();
    // The limit is looked at whenever the door takes a key.
    while (!run.proc.exited && hostNowUs() - started < 75000000) {
        runPump(run, 2000);
        runSend(run, " ");
    }
    EXPECT_TRUE(run.proc.exited);
    EXPECT_EQ(runWaitExit(run, waitMs), 0);
    EXPECT_NE(run.proc.caller.bytes.find("(*** Time limit exceeded ***)"), std::string::npos);
    EXPECT_GE(hostNowUs() - started, 55000000) << "two minutes less the margin of two is at least one";
}

// ENiGMA's stdio start: its own three drop files in its drop folder, the
// path of door32.sys (comm type 2, handle -1) as second parameter, the
// pseudo-terminal in cooked mode. A whole game to the farewell and RANKS.CLV,
// under the alias.
TEST_F(HostStarts, EnigmaStdioStartPlaysAWholeGame) {
    dir = hostDoorFolder({"BBSTYPE DOOR32", "STATUS ON"});
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/node1").c_str(), 0755), 0);
    for (const char* name : {"DOOR.SYS", "door32.sys", "DORINFO1.DEF"}) {
        std::string bytes = enigmaFixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        hostWriteFile(dir + "/node1", name, bytes);
    }
    writeMarkingShell(dir);
    ASSERT_TRUE(startOnHostPty(run, dir, {"1", dir + "/node1/door32.sys"}));
    PlayState state;
    PlayPlan plan;
    plan.startLevel = "1";
    EXPECT_TRUE(playOn(run, state, plan, 180000));
    EXPECT_EQ(runWaitExit(run, waitMs), 0);
    EXPECT_EQ(state.games, 1);
    const std::string& out = run.proc.caller.bytes;
    EXPECT_NE(out.find("Thanks for playing Clayvorantis Sys Op"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("Com port information"), std::string::npos);
    std::vector<RankLine> ranks;
    ASSERT_TRUE(rankFileParse(hostReadFile(dir, "RANKS.CLV"), ranks)) << hostReadFile(dir, "RANKS.CLV");
    ASSERT_EQ(ranks.size(), 1u);
    EXPECT_EQ(ranks[0].name, "Sys Op");
    ASSERT_EQ(state.finalScores.size(), 1u);
    EXPECT_EQ(std::to_string(ranks[0].score), state.finalScores[0]);
    EXPECT_TRUE(runCallerModesRestored(run));
}

// ENiGMA's DORINFO1.DEF named on the command line: its bare rate 57600 is a
// remote caller's rate, and the game starts on the caller's line.
TEST_F(HostStarts, EnigmaDorinfoWithItsBareRateIsRemote) {
    dir = hostDoorFolder({"BBSTYPE RBBS"});
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/node1").c_str(), 0755), 0);
    hostWriteFile(dir + "/node1", "DORINFO1.DEF", enigmaFixture("DORINFO1.DEF"));
    // The caller on a socket, the sysop on a terminal of its own, where the
    // summary shows.
    HostDoorStart start;
    start.args = {RANGEDOOR_PATH, "1", dir + "/node1/DORINFO1.DEF"};
    start.dir = dir;
    start.caller = HostLine::socket;
    start.sysop = true;
    start.control = HostControl::sysop;
    start.errorToLog = true;
    HostSession session;
    ASSERT_TRUE(hostSessionStart(session, start));
    EXPECT_TRUE(hostWaitText(session, session.sysop, " Access level: 100", waitMs)) << hostScreenText(session.sysop);
    std::string summary = hostScreenText(session.sysop);
    for (const char* line : {"    Baud rate: 57600", "        Local: FALSE", "     Graphics: 3", "    Time left: 546",
                             "         User: SYS SYS"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    EXPECT_TRUE(hostWaitBytes(session, session.caller, "any key to continue", waitMs));
    hostHangUp(session);
    EXPECT_EQ(hostWaitExit(session, waitMs), 0);
    hostClose(session);
}

}  // namespace
