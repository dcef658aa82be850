// The door's log as a sysop finds it after a headless run: CLAYV.LOG in the
// door folder, and standard error when the host keeps that apart from the
// caller's line.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "tests/e2e/ptyHarness.h"
#include "tests/e2e/reliabilityHost.h"
#include "tests/e2e/remoteFixture.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The text after "pid N " of a log line, or the whole line when it lacks one.
std::string eventOf(const std::string& line) {
    size_t pid = line.find(" pid ");
    size_t text = pid == std::string::npos ? std::string::npos : line.find(' ', pid + 5);
    return text == std::string::npos ? line : line.substr(text + 1);
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

struct HeadlessLog : ::testing::Test {
    std::string dir;
    DoorRun run;
    void SetUp() override {
        dir = makeTempDir();
        hostWriteControlFile(dir);
        hostWriteFile(dir, "RANKS.CLV", "");
    }
    void TearDown() override {
        hostClose(run);
        removeTree(dir);
    }
    bool start() {
        DoorOptions options;
        options.sysopTerminal = false;
        return hostStart(run, dir, options);
    }
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const std::string& line : linesOf(hostReadFile(dir, "CLAYV.LOG"))) out.push_back(eventOf(line));
        return out;
    }
};

TEST_F(HeadlessLog, AMissingDropFileIsNamedWithItsReason) {
    ASSERT_TRUE(start());
    EXPECT_EQ(hostWaitExit(run, 10000), 0);
    std::string log = hostReadFile(dir, "CLAYV.LOG");
    std::vector<std::string> lines = linesOf(log);
    ASSERT_EQ(lines.size(), 2u) << log;
    // "2026-12-22 09:14:03 node 1 pid 4711 error: ..."
    EXPECT_EQ(lines[0].substr(19, 8), " node 1 ") << lines[0];
    EXPECT_EQ(eventOf(lines[0]), "error: DORINFO1.DEF: cannot be opened, file not found (error 2)");
    EXPECT_TRUE(startsWith(eventOf(lines[1]), "end: start-up error, exit code 0, ran 0:00:0")) << lines[1];
    // The host's log has the same lines, and nothing else.
    EXPECT_EQ(hostDoorLogLines(run), log);
    EXPECT_EQ(hostDoorLog(run), "");
    // The caller saw none of it.
    EXPECT_EQ(run.caller.find("DORINFO"), std::string::npos);
}

TEST_F(HeadlessLog, AWholeGameGivesItsStartAndItsFarewell) {
    hostWriteDorinfo(dir, "1", "Lena", "Headless");
    ASSERT_TRUE(start());
    PlayState state;
    EXPECT_TRUE(playOn(run, state, PlayPlan{}, 120000));
    EXPECT_EQ(hostWaitExit(run, 10000), 0);
    std::vector<std::string> lines = events();
    ASSERT_EQ(lines.size(), 2u) << hostReadFile(dir, "CLAYV.LOG");
    EXPECT_TRUE(startsWith(lines[0], "start: LENA HEADLESS, drop file DORINFO1.DEF, line stdio pty /dev/pts/"))
        << lines[0];
    EXPECT_NE(lines[0].find(", 60 minutes"), std::string::npos) << lines[0];
    EXPECT_TRUE(startsWith(lines[1], "end: farewell, exit code 0, ran 0:00:")) << lines[1];
    EXPECT_EQ(hostDoorLogLines(run), hostReadFile(dir, "CLAYV.LOG"));
    EXPECT_EQ(run.caller.find(" pid "), std::string::npos);
}

TEST_F(HeadlessLog, SigtermIsTheEndLinesCause) {
    hostWriteDorinfo(dir, "1", "Lena", "Headless");
    ASSERT_TRUE(start());
    ASSERT_NE(hostWaitText(run, "any key to continue", 0, 15000), std::string::npos);
    kill(run.pid, SIGTERM);
    EXPECT_EQ(hostWaitExit(run, 10000), 128 + SIGTERM);
    std::vector<std::string> lines = events();
    ASSERT_EQ(lines.size(), 2u) << hostReadFile(dir, "CLAYV.LOG");
    EXPECT_TRUE(startsWith(lines[1], "end: signal 15 (SIGTERM), exit code 143, ran 0:00:")) << lines[1];
}

}  // namespace

namespace remote {

// Standard input, output and error all the caller's pseudo-terminal, as
// ENiGMA's native doors run: the log goes to the file only.
struct HeadlessLogOnTheCallersPty : RemoteFixture {};

TEST_F(HeadlessLogOnTheCallersPty, TheCallerNeverSeesALogLine) {
    ASSERT_TRUE(makeFolder());
    remoteWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith", "1", "60"));
    ASSERT_TRUE(start(RemoteLine::hostPty));
    ASSERT_TRUE(waitFor(door.caller, "any key to continue")) << callerScreen();
    remoteHangUp(door);
    EXPECT_EQ(remoteWaitExit(door, exitMs), 0);
    std::vector<std::string> lines = linesOf(remoteReadFile(dir, "CLAYV.LOG"));
    ASSERT_EQ(lines.size(), 2u) << remoteReadFile(dir, "CLAYV.LOG");
    EXPECT_TRUE(startsWith(eventOf(lines[0]), "start: JOHN SMITH, drop file DORINFO1.DEF, line stdio pty /dev/pts/"))
        << lines[0];
    EXPECT_TRUE(startsWith(eventOf(lines[1]), "end: carrier dropped, exit code 0, ran 0:00:")) << lines[1];
    EXPECT_EQ(door.caller.bytes.find(" pid "), std::string::npos);
    EXPECT_EQ(door.caller.bytes.find("start: JOHN"), std::string::npos);
}

// A missing drop file on the caller's pseudo-terminal: the line is never
// opened, and standard error is still known to be the caller's.
TEST_F(HeadlessLogOnTheCallersPty, AStartUpErrorStaysOffTheCallersScreen) {
    ASSERT_TRUE(makeFolder());
    ASSERT_TRUE(start(RemoteLine::hostPty));
    EXPECT_EQ(remoteWaitExit(door, exitMs), 0);
    std::string log = remoteReadFile(dir, "CLAYV.LOG");
    EXPECT_NE(log.find("error: DORINFO1.DEF: cannot be opened, file not found (error 2)"), std::string::npos) << log;
    EXPECT_EQ(door.caller.bytes.find("DORINFO"), std::string::npos);
}

}  // namespace remote
