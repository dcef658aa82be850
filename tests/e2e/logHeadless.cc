// The door's log as a sysop finds it after a headless run: CLAYV.LOG in the
// door folder, and standard error when the host keeps that apart from the
// caller's line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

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

const std::vector<std::string> control = {"BBSTYPE RBBS", "COMPORT 1", "STATUS ON"};

std::string dorinfo(const std::string& first, const std::string& last) {
    return hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", first, last, "SOMEWHERE", "1",
                        "100", "60"});
}

struct HeadlessLog : ::testing::Test {
    std::string dir;
    HostDoor door;
    void SetUp() override {
        dir = hostDoorFolder(control);
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        hostClose(door);
        hostRemoveTree(dir);
    }
    std::string log() { return hostReadFile(dir, "CLAYV.LOG"); }
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (const std::string& line : linesOf(log())) out.push_back(eventOf(line));
        return out;
    }
    // As a host in socket mode or a service starts a native door: the
    // caller's socket on standard input and output, no terminal at all, and
    // standard error the host's own log.
    bool startOnSocket() { return hostStart(door, hostHeadless({RANGEDOOR_PATH, "1"}, dir)); }
    // As ENiGMA starts one: the caller's pseudo-terminal is standard input,
    // output and error, and the controlling terminal.
    bool startOnCallersPty() {
        HostDoorStart start;
        start.args = {RANGEDOOR_PATH, "1"};
        start.dir = dir;
        return hostStart(door, start);
    }
};

TEST_F(HeadlessLog, AMissingDropFileIsNamedWithItsReason) {
    ASSERT_TRUE(startOnSocket());
    EXPECT_EQ(hostWaitExit(door, 10000), 20);
    std::vector<std::string> lines = linesOf(log());
    ASSERT_EQ(lines.size(), 2u) << log();
    // "2026-12-22 09:14:03 node 1 pid 4711 error: ..."
    EXPECT_EQ(lines[0].substr(19, 8), " node 1 ") << lines[0];
    EXPECT_EQ(eventOf(lines[0]), "error: DORINFO1.DEF: cannot be opened, file not found (error 2)");
    EXPECT_TRUE(startsWith(eventOf(lines[1]), "end: start-up error, exit code 20, ran 0:00:0")) << lines[1];
    // Standard error gets nothing unless the control file asks for it.
    EXPECT_EQ(hostDoorLog(door), "");
    // The caller saw none of it.
    EXPECT_EQ(door.caller.bytes.find("DORINFO"), std::string::npos);
}

TEST_F(HeadlessLog, SigtermIsTheEndLinesCause) {
    std::vector<std::string> asked = control;
    asked.push_back("LOGSTDERR ON");
    hostWriteFile(dir, "CLAYV.CTL", hostDosText(asked));
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("Lena", "Headless"));
    ASSERT_TRUE(startOnSocket());
    ASSERT_TRUE(hostWaitBytes(door, door.caller, "any key to continue", 15000));
    hostSignal(door, SIGTERM);
    EXPECT_EQ(hostWaitExit(door, 10000), 128 + SIGTERM);
    std::vector<std::string> lines = events();
    ASSERT_EQ(lines.size(), 2u) << log();
    EXPECT_EQ(lines[0], "start: LENA HEADLESS, drop file DORINFO1.DEF, line stdio socket, 60 minutes");
    EXPECT_TRUE(startsWith(lines[1], "end: signal 15 (SIGTERM), exit code 143, ran 0:00:")) << lines[1];
    // Asked for with LOGSTDERR ON, the host's log has the same lines.
    EXPECT_EQ(hostDoorLog(door), log());
}

// Standard error is the caller's line here: the log goes to the file only.
TEST_F(HeadlessLog, OnTheCallersPtyTheCallerNeverSeesALogLine) {
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith"));
    ASSERT_TRUE(startOnCallersPty());
    ASSERT_TRUE(hostWaitBytes(door, door.caller, "any key to continue", 15000));
    hostHangUp(door);
    EXPECT_EQ(hostWaitExit(door, 10000), 0);
    std::vector<std::string> lines = events();
    ASSERT_EQ(lines.size(), 2u) << log();
    EXPECT_TRUE(startsWith(lines[0], "start: JOHN SMITH, drop file DORINFO1.DEF, line stdio pty /dev/pts/"))
        << lines[0];
    EXPECT_TRUE(startsWith(lines[1], "end: carrier dropped, exit code 0, ran 0:00:")) << lines[1];
    EXPECT_EQ(door.caller.bytes.find(" pid "), std::string::npos);
}

// A log of 1 MiB is renamed to CLAYV.OLD (replacing the older one) before
// the next line, which starts CLAYV.LOG afresh; one just short of it takes
// one more line whole, and the line after that rolls it over.
TEST_F(HeadlessLog, ALogOfAMebibyteRollsOverToTheOldFile) {
    const std::string full(1024 * 1024, 'x');
    const std::string error = "error: DORINFO1.DEF: cannot be opened, file not found (error 2)";
    hostWriteFile(dir, "CLAYV.LOG", full);
    hostWriteFile(dir, "CLAYV.OLD", "older\n");
    ASSERT_TRUE(startOnSocket());
    EXPECT_EQ(hostWaitExit(door, 10000), 20);
    EXPECT_EQ(hostReadFile(dir, "CLAYV.OLD"), full);
    std::vector<std::string> lines = events();
    ASSERT_EQ(lines.size(), 2u) << log().substr(0, 200);
    EXPECT_EQ(lines[0], error);

    hostClose(door);
    hostWriteFile(dir, "CLAYV.LOG", full.substr(1));
    ASSERT_TRUE(startOnSocket());
    EXPECT_EQ(hostWaitExit(door, 10000), 20);
    std::string old = hostReadFile(dir, "CLAYV.OLD");
    ASSERT_EQ(old.substr(0, full.size() - 1), full.substr(1));
    EXPECT_EQ(eventOf(old.substr(full.size() - 1)), error + "\n");
    lines = events();
    ASSERT_EQ(lines.size(), 1u) << log();
    EXPECT_TRUE(startsWith(lines[0], "end: start-up error, exit code 20, ran 0:00:0")) << lines[0];
}

// A start-up error there: the line is never opened, and standard error is
// still known to be the caller's.
TEST_F(HeadlessLog, OnTheCallersPtyAStartUpErrorStaysOffTheCallersScreen) {
    ASSERT_TRUE(startOnCallersPty());
    EXPECT_EQ(hostWaitExit(door, 10000), 20);
    EXPECT_NE(log().find("error: DORINFO1.DEF: cannot be opened, file not found (error 2)"), std::string::npos)
        << log();
    EXPECT_EQ(door.caller.bytes.find("DORINFO"), std::string::npos);
}

// As Synchronet runs a Standard I/O door: standard error is a pipe of the
// host's that it copies into the caller's output (its line ends as NULs).
// The caller gets the game only, unless the sysop asks for the log there.
TEST_F(HeadlessLog, StandardErrorMergedIntoTheCallersOutputGetsNothingUnlessAsked) {
    for (bool asked : {false, true}) {
        std::vector<std::string> lines = control;
        if (asked) lines.push_back("LOGSTDERR ON");
        hostWriteFile(dir, "CLAYV.CTL", hostDosText(lines));
        hostWriteFile(dir, "DORINFO1.DEF", dorinfo("Calamity", "Jane"));
        unlink((dir + "/CLAYV.LOG").c_str());
        int merged[2];
        ASSERT_EQ(pipe2(merged, O_CLOEXEC | O_NONBLOCK), 0);
        HostDoorStart start = hostHeadless({RANGEDOOR_PATH, "1"}, dir);
        start.inherit = {{merged[1], 2}};
        ASSERT_TRUE(hostStart(door, start));
        close(merged[1]);
        ASSERT_TRUE(hostWaitBytes(door, door.caller, "any key to continue", 15000));
        hostHangUp(door);
        EXPECT_EQ(hostWaitExit(door, 10000), 0);
        std::string copied;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(merged[0], buffer, sizeof buffer)) > 0) copied.append(buffer, static_cast<size_t>(n));
        close(merged[0]);
        ASSERT_EQ(events().size(), 2u) << log();
        EXPECT_EQ(copied, asked ? log() : "") << asked;
        EXPECT_EQ(door.caller.bytes.find(" pid "), std::string::npos);
        EXPECT_EQ(door.caller.bytes.find('\0'), std::string::npos);
        hostClose(door);
    }
}

TEST(HeadlessLogGame, AWholeGameGivesItsStartAndItsFarewell) {
    std::string dir = hostDoorFolder(control);
    ASSERT_FALSE(dir.empty());
    writeDorinfo(dir, "1", "Lena", "Headless");
    DoorRun run;
    DoorOptions options;
    options.sysopTerminal = false;
    ASSERT_TRUE(runStart(run, dir, options));
    PlayState state;
    EXPECT_TRUE(playOn(run, state, PlayPlan{}, 120000));
    EXPECT_EQ(runWaitExit(run, 10000), 0);
    std::string log = hostReadFile(dir, "CLAYV.LOG");
    std::vector<std::string> lines = linesOf(log);
    ASSERT_EQ(lines.size(), 2u) << log;
    EXPECT_TRUE(startsWith(eventOf(lines[0]), "start: LENA HEADLESS, drop file DORINFO1.DEF, line stdio pty /dev/pts/"))
        << lines[0];
    EXPECT_NE(lines[0].find(", 60 minutes"), std::string::npos) << lines[0];
    EXPECT_TRUE(startsWith(eventOf(lines[1]), "end: farewell, exit code 0, ran 0:00:")) << lines[1];
    EXPECT_EQ(hostDoorLogLines(hostDoorLog(run.proc)), "");
    EXPECT_EQ(run.proc.caller.bytes.find(" pid "), std::string::npos);
    hostClose(run.proc);
    hostRemoveTree(dir);
}

}  // namespace
