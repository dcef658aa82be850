// The door's ends before it plays, as a sysop and as a host see them: the
// usage on standard error for a command line the door does not take, the
// reason on the terminal of a sysop who tries the door by hand (never on a
// host's caller's terminal), a start for a caller with no line to the caller
// ending at once, and nodes kept apart by their whole numbers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door/state/doorExitCodes.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

const int exitMs = 10000;

struct StartupEnds : ::testing::Test {
    std::string dir;
    HostDoor door;
    void TearDown() override {
        hostClose(door);
        if (!dir.empty()) hostRemoveTree(dir);
    }
    std::string log() { return hostReadFile(dir, "CLAYV.LOG"); }
};

// Without a terminal at all: standard input and output /dev/null, standard
// error the host's log.
HostDoorStart headless(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<std::string> command = {RANGEDOOR_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return hostHeadless(command, dir, HostLine::none);
}

TEST_F(StartupEnds, ACommandLineTheDoorDoesNotTakeGetsTheUsage) {
    dir = hostDoorFolder({"BBSTYPE RBBS"});
    ASSERT_FALSE(dir.empty());
    for (const char* wrong : {"-h", "--bogus", "/X", "/WATCH"}) {
        SCOPED_TRACE(wrong);
        ASSERT_TRUE(hostStart(door, headless({wrong}, dir)));
        EXPECT_EQ(hostWaitExit(door, exitMs), exitUsage);
        std::string said = hostDoorLog(door);
        EXPECT_EQ(said.rfind("rangedoor: ", 0), 0u) << said;
        EXPECT_NE(said.find("Usage: rangedoor [NODE [DROPFILE]"), std::string::npos) << said;
    }
    // No door ran: nothing in its log.
    EXPECT_FALSE(hostFileExists(dir, "CLAYV.LOG"));
}

struct ByHandCase {
    const char* what;
    std::vector<std::string> control;   // empty: no CLAYV.CTL
    std::vector<std::string> args;
    int exitCode;
    const char* reason;
};

// A sysop trying the door by hand at a terminal, from a shell with job
// control: the reason is on the terminal after the door has ended.
TEST_F(StartupEnds, ASysopAtATerminalReadsTheReason) {
    const ByHandCase cases[] = {
        {"a missing drop file", {"BBSTYPE DOOR32"}, {"1", "/nonexistent/door32.sys"}, exitDropMissing,
         "rangedoor: /nonexistent/door32.sys: cannot be opened"},
        {"a bare start with no DORINFO.DEF", {"BBSTYPE RBBS"}, {}, exitDropMissing,
         "rangedoor: DORINFO.DEF: cannot be opened"},
        {"a missing control file", {}, {"1"}, exitControlMissing, "rangedoor: CLAYV.CTL is missing"},
        {"a bad control-file value", {"STATUS maybe"}, {"1"}, exitControlInvalid,
         "rangedoor: CLAYV.CTL: invalid value: STATUS maybe"},
    };
    for (const ByHandCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!dir.empty()) hostRemoveTree(dir);
        dir = c.control.empty() ? hostTempDir() : hostDoorFolder(c.control);
        ASSERT_FALSE(dir.empty());
        HostDoorStart start;
        start.args = {"/bin/sh", "-c", "set -m; \"$0\" \"$@\"", RANGEDOOR_PATH};
        start.args.insert(start.args.end(), c.args.begin(), c.args.end());
        start.dir = dir;
        start.caller = HostLine::none;
        start.sysop = true;
        start.callerFd = 3;   // 0, 1 and 2 the sysop's terminal
        start.control = HostControl::sysop;
        ASSERT_TRUE(hostStart(door, start));
        EXPECT_EQ(hostWaitExit(door, exitMs), c.exitCode);
        hostPump(door, 100);
        // As the sysop sees it: the reason stands on the terminal, below
        // whatever the door drew.
        std::string seen = hostScreenOf(door.sysop.bytes, start.sysopRows, start.sysopCols);
        EXPECT_NE(seen.find(c.reason), std::string::npos) << seen;
    }
}

// A host that runs the door on the caller's terminal in a session of its
// own: the same failure never reaches that terminal.
TEST_F(StartupEnds, AHostsCallerNeverSeesTheReason) {
    dir = hostDoorFolder({"BBSTYPE DOOR32"});
    ASSERT_FALSE(dir.empty());
    HostDoorStart start;
    start.args = {RANGEDOOR_PATH, "1", "/nonexistent/door32.sys"};
    start.dir = dir;
    ASSERT_TRUE(hostStart(door, start));
    EXPECT_EQ(hostWaitExit(door, exitMs), exitDropMissing);
    hostPump(door, 100);
    EXPECT_EQ(door.caller.bytes.find("door32.sys"), std::string::npos) << door.caller.bytes;
    EXPECT_NE(log().find("error: /nonexistent/door32.sys: cannot be opened"), std::string::npos) << log();
}

// DOOR32.SYS names a socket the door did not inherit, and standard input
// and output can carry nobody: the door ends at once, and says what it found.
TEST_F(StartupEnds, ACallersStartWithNoLineEndsAtOnce) {
    dir = hostDoorFolder({"BBSTYPE DOOR32"});
    ASSERT_FALSE(dir.empty());
    hostWriteFile(dir, "door32.sys",
                  hostDosText({"2", "7", "38400", "Synchronet", "4", "Jo Doe", "Jo", "50", "239", "1", "1"}));
    ASSERT_TRUE(hostStart(door, headless({"1"}, dir)));
    EXPECT_EQ(hostWaitExit(door, exitMs), exitNoCallerLine);
    const std::string reason =
        "error: no line reaches the caller: door32.sys: comm type 2, handle 7 (no open socket); standard input "
        "is the device /dev/null, standard output the device /dev/null";
    EXPECT_NE(log().find(reason), std::string::npos) << log();
    EXPECT_EQ(log().find(" start: "), std::string::npos) << log();
}

// WWIV's "DOOR32 (Socket)" chain, byte for byte its door32.sys (comm type 0,
// the socket on 6, the time in seconds) with nothing on standard input and
// output: the door plays on that socket, with the minutes WWIV gave.
TEST_F(StartupEnds, WwivsSocketDoorPlaysOnItsSocket) {
    dir = hostDoorFolder({"BBSTYPE DOOR32"});
    ASSERT_FALSE(dir.empty());
    hostWriteFile(dir, "door32.sys", hostReadFile(std::string(SHARE_DIR) + "/../tests/fixtures/wwiv-5.9/door32", "door32.sys"));
    HostDoorStart start = hostHeadless({RANGEDOOR_PATH, "1", "door32.sys"}, dir);
    start.callerFd = 6;
    ASSERT_TRUE(hostStart(door, start));
    EXPECT_TRUE(hostWaitBytes(door, door.caller, "any key to continue", 15000)) << log();
    EXPECT_NE(log().find("start: CALAMITY JANE, drop file door32.sys, line descriptor 6 socket, 58 minutes"),
              std::string::npos)
        << log();
    hostHangUp(door);
    EXPECT_EQ(hostWaitExit(door, exitMs), 0);
}

// A door32.sys that names a connected socket while the standard streams are
// something else, as hosts start the door: the socket is the line where the
// streams are not the caller's (the terminal a wwivd started from one
// passes on), and the streams are where the host made them for the door
// (Envy's pty beside its own socket, run through a wrapper or not; a
// host's socket pair). The socket that is not the line hears nothing.
TEST_F(StartupEnds, TheSocketADropFileNamesIsTheLineWhereTheStandardStreamsAreNotTheCallers) {
    const std::string fixtures = std::string(SHARE_DIR) + "/../tests/fixtures/";
    // The door run by a shell run by a shell: its session is led two
    // programs up, as a wwivd started from a terminal leads none of its doors'.
    const std::vector<std::string> twoShells = {"/bin/sh", "-c", "/bin/sh -c '\"$@\"; exit $?' inner \"$@\"; exit $?",
                                                "outer"};
    const std::vector<std::string> oneShell = {"/bin/sh", "-c", "\"$@\"; exit $?", "wrapper"};
    struct LineCase {
        const char* what;
        std::string door32;     // the fixture's path
        int handle;             // its line 2
        bool streamsAreCallers; // else the socket on the handle is the caller's
        HostLine streams;       // what the standard streams are
        std::vector<std::string> through;  // the programs the door is run through
        const char* line;       // the start's line in the log
    };
    const LineCase cases[] = {
        {"WWIV's socket door, wwivd's terminal", fixtures + "wwiv-5.9/door32", 6, false, HostLine::pty, twoShells,
         "line descriptor 6 socket"},
        {"Envy's pty and its own socket", fixtures + "envy-0.1", 4, true, HostLine::pty, {}, "line stdio pty"},
        {"Envy's pty through a wrapper", fixtures + "envy-0.1", 4, true, HostLine::pty, oneShell, "line stdio pty"},
        {"a host's socket pair beside WWIV's socket", fixtures + "wwiv-5.9/door32", 6, true, HostLine::socket, {},
         "line stdio socket"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        hostClose(door);
        if (!dir.empty()) hostRemoveTree(dir);
        dir = hostDoorFolder({"BBSTYPE DOOR32"});
        ASSERT_FALSE(dir.empty());
        hostWriteFile(dir, "door32.sys", hostReadFile(c.door32, "door32.sys"));
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        HostDoorStart start;
        start.args = c.through;
        for (const std::string& arg : {std::string(RANGEDOOR_PATH), std::string("1"), std::string("door32.sys")})
            start.args.push_back(arg);
        start.dir = dir;
        start.errorToLog = true;
        if (c.streamsAreCallers) {
            // The caller on the streams; the file's socket another one.
            start.caller = c.streams;
            start.control = c.streams == HostLine::pty ? HostControl::caller : HostControl::none;
            start.inherit = {{pair[1], c.handle}};
        } else {
            // The caller on the file's socket; the streams a terminal of
            // the host's.
            start.caller = HostLine::socket;
            start.callerFd = c.handle;
            start.sysop = true;
            start.control = HostControl::sysop;
        }
        bool started = hostStart(door, start);
        close(pair[1]);
        ASSERT_TRUE(started);
        EXPECT_TRUE(hostWaitBytes(door, door.caller, "any key to continue", 15000)) << log();
        EXPECT_NE(log().find(std::string(", drop file door32.sys, ") + c.line), std::string::npos)
            << log();
        if (c.streamsAreCallers) {
            char byte = 0;
            EXPECT_EQ(recv(pair[0], &byte, 1, MSG_DONTWAIT), -1) << "the other socket heard the game";
        }
        close(pair[0]);
        hostHangUp(door);
        // A wrapping shell that the hang-up's SIGHUP ends gives no code of
        // the door's.
        int code = hostWaitExit(door, exitMs);
        if (c.through.empty()) EXPECT_EQ(code, 0);
        else EXPECT_TRUE(code == 0 || code == 128 + SIGHUP) << code;
    }
}

// Two nodes above 255 and two chain.txt nodes, all at once in one folder:
// each is its own node in the log and has its own console socket.
TEST_F(StartupEnds, NodesAreToldApartByTheirWholeNumbers) {
    dir = hostDoorFolder({"BBSTYPE WWIV"});
    ASSERT_FALSE(dir.empty());
    const std::vector<std::string> chain = {"1", "Jo Doe", "Jo Doe", "", "36", "M", "", "", "80", "25", "10", "0",
                                            "0", "1", "1", "3600.00", "", "", "", "38400", "1", "BBS", "Sysop"};
    for (const char* node : {"1", "2", "63", "319"}) {
        ASSERT_EQ(system(("mkdir -p " + dir + "/n" + node).c_str()), 0);
        hostWriteFile(dir, std::string("n") + node + "/chain.txt", hostDosText(chain));
    }
    HostDoor doors[4];
    const char* nodes[4] = {"1", "2", "63", "319"};
    for (int i = 0; i < 4; ++i) {
        std::string chainFile = dir + "/n" + nodes[i] + "/chain.txt";
        ASSERT_TRUE(hostStart(doors[i], hostHeadless({RANGEDOOR_PATH, nodes[i], chainFile}, dir)));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(hostWaitBytes(doors[i], doors[i].caller, "any key to continue", 15000)) << nodes[i];
        EXPECT_TRUE(hostFileExists(dir, std::string("nodes/") + nodes[i] + ".sock")) << nodes[i];
        EXPECT_NE(log().find(std::string(" node ") + nodes[i] + " pid " + std::to_string(doors[i].pid) +
                             " start: JO DOE"),
                  std::string::npos)
            << log();
    }
    for (HostDoor& d : doors) {
        hostHangUp(d);
        EXPECT_EQ(hostWaitExit(d, exitMs), 0);
        hostClose(d);
    }
}

}  // namespace
