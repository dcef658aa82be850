#include "door/log/doorLog.h"

#include <functional>
#include <map>

#include "door/io/doorOutput.h"
#include "door/io/doorShell.h"
#include "door/io/doorSysop.h"
#include "door/startup/doorStartup.h"
#include "door/state/doorExitCodes.h"
#include "game/rangedoorStart.h"
#include "gameFixture.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "platform/fake/fakeLog.h"



static const std::string dorinfo =
    "BBS\r\nSYSOP\r\nNAME\r\nCOM1\r\n2400 BAUD,N,8,1\r\n \r\njane\r\ndoe\r\nCITY\r\n1\r\n100\r\n45\r\n";

// The date and the time at which each run begins, and the part every line
// of this run begins with.
static const std::string stamp = "2026-12-22 12:00:";

// A door started as a host starts it on node 1 with no sysop's terminal and
// a host that keeps standard error as its log; the game then plays as
// rangedoor plays it.
class DoorLog : public ::testing::Test {
protected:
    void SetUp() override {
        resetGame();
        fake.lineOpened = false;
        fake.headless = true;
        fakeLog.standardErrorOpen = true;
        fake.args = {"1"};
        fakeSetFile("CLAYV.CTL", "BBSTYPE RBBS\r\nLOGSTDERR ON\r\n");
        fakeSetFile("DORINFO1.DEF", dorinfo);
        fakeSetFile("RANKS.CLV", "1000\r\nBo\r\nChump\r\n");
    }
    // The exit code of the whole run as main runs it; afterStart() runs once
    // the door is started and before the game.
    int run(const std::function<void()>& afterStart = [] {}) {
        return exitCodeOf([&] {
            rangedoorStart();
            afterStart();
            runGame();
        });
    }
    static std::string log() { return fakeFile(doorLogName); }
    // The lines of the log without their date, time, node and process.
    static std::vector<std::string> events() {
        std::vector<std::string> out;
        std::string all = log();
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            std::string line = all.substr(at, end - at);
            size_t text = line.find(" pid 4242 ");
            out.push_back(text == std::string::npos ? "<bad line> " + line : line.substr(text + 10));
            at = end == std::string::npos ? all.size() : end + 1;
        }
        return out;
    }
    // Keys ten seconds apart for one game from the introduction to "Play
    // again", every round missed.
    static void scriptOneGame(char playAgain) {
        int64_t next = secs(10);
        for (char key : std::string("abck1\r")) {
            fakeKeyAt(next, static_cast<uint8_t>(key));
            next += promptGap;
        }
        RoundPlan miss{1, 1, -1, 0};
        next = planRounds({miss, miss, miss, miss, miss}, next);
        for (char key : std::string("kkk") + playAgain) {
            fakeKeyAt(next, static_cast<uint8_t>(key));
            next += promptGap;
        }
    }
};

static const char* const startLine = "start: JANE DOE, drop file DORINFO1.DEF, line stdio socket, 45 minutes";

TEST_F(DoorLog, AWholeGameEndedByTheCallersNoGivesItsStartAndFarewell) {
    scriptOneGame('n');
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fake.localKeys.empty());
    ASSERT_EQ(events().size(), 2u) << log();
    EXPECT_EQ(log().substr(0, stamp.size() + 24), stamp + "01 node 1 pid 4242 start");
    EXPECT_EQ(events()[0], startLine);
    EXPECT_EQ(events()[1], "end: farewell, exit code 0, ran 0:02:30");
    // A headless door's host reads the same lines on standard error.
    EXPECT_EQ(fakeLog.standardError, log());
}

struct EndCase {
    const char* name;
    std::function<void()> prepare;
    int exitCode;
    std::vector<std::string> lines;   // after the start line, when there is one
    const char* startLine;   // nullptr when the door ended before its start line
};

TEST_F(DoorLog, EachWayADoorEndsIsItsLastLine) {
    const EndCase cases[] = {
        {"idle caller", [] {}, 0, {"end: idle too long, exit code 0, ran 0:05:02"}, startLine},
        {"hang-up", [] { fake.hangupMicros = secs(30); }, 0, {"end: carrier dropped, exit code 0, ran 0:00:30"},
         startLine},
        {"a caller who stopped reading",
         [] {
             fake.hangupMicros = secs(30);
             fake.lineStoppedReading = true;
         },
         0, {"end: caller stopped reading, exit code 0, ran 0:00:30"}, startLine},
        {"time limit",
         [] {
             fakeSetFile("DORINFO1.DEF", "\r\n\r\n\r\nCOM1\r\n2400 BAUD\r\n\r\njane\r\ndoe\r\n\r\n1\r\n100\r\n3\r\n");
             for (int k = 1; k <= 30; ++k) fakeKeyAt(secs(10) * k, 'k');
         },
         0,
         {"end: time limit, exit code 0, ran 0:02:00"},
         "start: JANE DOE, drop file DORINFO1.DEF, line stdio socket, 3 minutes"},
        {"missing drop file",
         [] { fake.files.erase("DORINFO1.DEF"); },
         exitDropMissing,
         {"error: DORINFO1.DEF: cannot be opened, file not found (error 2)",
          "end: start-up error, exit code 20, ran 0:00:00"},
         nullptr},
        {"missing control file",
         [] { fake.files.erase("CLAYV.CTL"); },
         exitControlMissing,
         {"error: CLAYV.CTL: cannot be opened, file not found (error 2)",
          "end: start-up error, exit code 10, ran 0:00:02"},
         nullptr},
        {"invalid control-file value",
         [] { fakeSetFile("CLAYV.CTL", "STATUS maybe\r\n"); },
         exitControlInvalid,
         {"error: CLAYV.CTL: invalid value: STATUS maybe", "end: start-up error, exit code 11, ran 0:00:02"},
         nullptr},
        {"PCBOARD.SYS too short",
         [] {
             fakeSetFile("CLAYV.CTL", "BBSTYPE PCB12\r\n");
             fakeSetFile("PCBOARD.SYS", std::string(57, ' '));
         },
         100,
         {"error: PCBOARD.SYS: too short, 57 bytes of 128", "end: start-up error, exit code 100, ran 0:00:00"},
         nullptr},
        {"rankings file with a bad score",
         [] {
             fakeSetFile("RANKS.CLV", "lots\r\nBo\r\nChump\r\n");
             for (char key : std::string("abc")) fakeKeyAt(secs(10) * (key - 'a' + 1), static_cast<uint8_t>(key));
         },
         106,
         {"error: RANKS.CLV line 1: the score is not a whole number", "end: error, exit code 106, ran 0:00:30"},
         startLine},
        {"rankings save on a full disk",
         [] {
             scriptOneGame('n');
             fake.failNextReplace = fileErrorWrite;
         },
         101,
         {"error: RANKS.CLV cannot be written: write error or disk full (error 101); the score was not saved", "end: error, exit code 101, ran 0:02:20"},
         startLine},
        {"rankings full",
         [] {
             std::string full;
             for (int i = 0; i < rankCapacity; ++i) full += "10\r\nPlayer " + std::to_string(i) + "\r\nChump\r\n";
             fakeSetFile("RANKS.CLV", full);
             for (char key : std::string("abc")) fakeKeyAt(secs(10) * (key - 'a' + 1), static_cast<uint8_t>(key));
         },
         0,
         {"end: rankings full, exit code 0, ran 0:00:30"},
         startLine},
    };
    for (const EndCase& c : cases) {
        SetUp();
        c.prepare();
        EXPECT_EQ(run(), c.exitCode) << c.name;
        std::vector<std::string> expected = c.lines;
        if (c.startLine != nullptr) expected.insert(expected.begin(), c.startLine);
        EXPECT_EQ(events(), expected) << c.name;
        // Standard error has the lines once the control file has asked
        // for them, and never before.
        bool asked = fakeHasFile("CLAYV.CTL") && fakeFile("CLAYV.CTL").find("LOGSTDERR ON") != std::string::npos;
        EXPECT_EQ(fakeLog.standardError, asked ? log() : "") << c.name;
    }
}

// Standard error may be copied into the caller's output by the host: unless
// the sysop asks for it, no line goes there, and CLAYV.LOG keeps them all.
TEST_F(DoorLog, StandardErrorGetsTheLinesOnlyWithLogStdErrOn) {
    const struct {
        const char* control;
        bool toStandardError;
    } cases[] = {
        {"BBSTYPE RBBS\r\n", false},
        {"BBSTYPE RBBS\r\nLOGSTDERR OFF\r\n", false},
        {"LOGSTDERR ON\r\nBBSTYPE RBBS\r\n", true},
    };
    for (const auto& c : cases) {
        SetUp();
        fakeSetFile("CLAYV.CTL", c.control);
        fake.hangupMicros = secs(5);
        EXPECT_EQ(run(), 0) << c.control;
        ASSERT_EQ(events().size(), 2u) << c.control;
        EXPECT_EQ(fakeLog.standardError, c.toStandardError ? log() : "") << c.control;
    }
}

TEST_F(DoorLog, ASignalsEndNamesTheSignal) {
    // SIGTERM and SIGHUP with no caller's line end the door through the exit
    // chain with 128 + the signal's number.
    for (int code : {143, 129}) {
        SetUp();
        EXPECT_EQ(run([&] { exitProgram(code); }), code);
        ASSERT_EQ(events().size(), 2u);
        EXPECT_EQ(events()[1], code == 143 ? "end: signal 15 (SIGTERM), exit code 143, ran 0:00:01"
                                           : "end: signal 1 (SIGHUP), exit code 129, ran 0:00:01");
    }
}

TEST_F(DoorLog, TheFirstEndingSaidIsTheOneGiven) {
    // As when an idle caller is shown the farewell screen: the end line
    // says what was said first.
    EXPECT_EQ(run([] {
                  doorLogEndsBy("carrier dropped");
                  doorLogEndsBy("farewell");
              }),
              0);
    EXPECT_EQ(events().back().substr(0, 22), "end: carrier dropped, ");
}

TEST_F(DoorLog, TheSysopsShellStartAndEndAreLogged) {
    fake.environment["COMSPEC"] = "/bin/zsh";
    EXPECT_EQ(run([] {
                  doorDosShell();
                  exitProgram(0);
              }),
              0);
    EXPECT_EQ(fake.shellRuns, std::vector<std::string>{"/bin/zsh"});
    EXPECT_EQ(events(), (std::vector<std::string>{startLine, "shell start: /bin/zsh", "shell end",
                                                   "end: ended, exit code 0, ran 0:00:01"}));
}

TEST_F(DoorLog, ALocalStartIsLoggedWithItsSwitch) {
    fake.args = {"/S"};
    fake.headless = false;
    EXPECT_EQ(run([] { exitProgram(0); }), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"start: ORVEL VARNE, command /S, line local, 120 minutes",
                                                   "end: ended, exit code 0, ran 0:00:00"}));
    // With a sysop's terminal, standard error is left to it.
    EXPECT_EQ(fakeLog.standardError, "");
}

TEST_F(DoorLog, HelpWritesNoLines) {
    fake.args = {"?"};
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(fakeHasFile(doorLogName));
}

TEST_F(DoorLog, StandardErrorThatIsTheCallersLineGetsNothing) {
    fakeLog.standardErrorOpen = false;
    fake.hangupMicros = secs(5);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(events().size(), 2u);
    EXPECT_EQ(fakeLog.standardError, "");
}

TEST_F(DoorLog, NamesFromTheDropFileCarryNoTerminalCommands) {
    fakeSetFile("DORINFO1.DEF", "\r\n\r\n\r\nCOM1\r\n2400 BAUD\r\n\r\n\x8e" "ke\x1b[2J\r\n\tdoe\a\r\n\r\n1\r\n100\r\n45\r\n");
    fake.hangupMicros = secs(5);
    EXPECT_EQ(run(), 0);
    // 0x8E is the PC's capital A with diaeresis; ESC and tab never enter the
    // door's state, so they never reach the log.
    EXPECT_EQ(events()[0], "start: \xc3\x84KE[2J DOE, drop file DORINFO1.DEF, line stdio socket, 45 minutes");
}

TEST_F(DoorLog, AFailingLogNeitherEndsNorHoldsTheDoor) {
    scriptOneGame('n');
    EXPECT_EQ(run(), 0);
    std::string caller = fake.lineOutput;
    int64_t took = fake.nowMicros;
    std::string ranks = fakeFile("RANKS.CLV");
    for (bool standardError : {true, false}) {
        SetUp();
        fakeLog.failWrites = true;
        fakeLog.standardErrorOpen = standardError;
        scriptOneGame('n');
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(fakeLog.failedWrites, 2);
        EXPECT_FALSE(fakeHasFile(doorLogName));
        // The same game, saved, in the same time as with a log.
        EXPECT_EQ(fake.lineOutput, caller);
        EXPECT_EQ(fake.nowMicros, took);
        EXPECT_EQ(fakeFile("RANKS.CLV"), ranks);
        EXPECT_NE(ranks.find("Jane Doe"), std::string::npos);
        // Standard error has its lines all the same.
        EXPECT_EQ(fakeLog.standardError.find("end: farewell") != std::string::npos, standardError);
    }
}

// A folder or a CLAYV.LOG the door's user cannot write: the start-up says
// which at once, in the log it can reach. When the log file cannot take the
// start line the system log gets the reason and then every line lost (a
// host's standard error the reason too, with LOGSTDERR ON); a log that
// works while the folder does not gets the warning itself.
TEST_F(DoorLog, AFolderOrLogTheDoorCannotWriteIsToldAtStartUp) {
    const std::string folderStopped = "the door folder /bbs/doors/clayv cannot be written by user door "
                                      "(Permission denied)";
    struct Case {
        const char* what;
        bool logExists;
        std::map<std::string, std::string> problems;
        std::string reason;           // the system log's first event; empty: the system log gets nothing
        std::vector<std::string> inLog;  // the log file's lines after the start line
    };
    const Case cases[] = {
        {"a folder of root's, no log yet", false, {{".", "Permission denied"}},
         "warning: the log CLAYV.LOG cannot be kept: " + folderStopped, {}},
        {"a log of root's", true, {{"CLAYV.LOG", "Permission denied"}},
         "warning: the log CLAYV.LOG cannot be kept: /bbs/doors/clayv/CLAYV.LOG cannot be written by user door "
         "(Permission denied)",
         {}},
        {"a read-only folder whose log can be written", true, {{".", "Read-only file system"}}, "",
         {"warning: the door folder /bbs/doors/clayv cannot be written by user door (Read-only file system): no "
          "score can be saved, nor nodes/ made for /WHO"}},
        {"a folder and log that can be written", false, {}, "", {}},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.logExists) fakeSetFile(doorLogName, "");
        fakeLog.writeProblems = c.problems;
        EXPECT_EQ(run([] { exitProgram(0); }), 0) << c.what;
        const std::string end = "end: ended, exit code 0, ran 0:00:01";
        if (c.reason.empty()) {
            EXPECT_TRUE(fakeLog.systemLog.empty()) << c.what << ": " << fakeLog.systemLog[0];
            std::vector<std::string> lines = {startLine};
            lines.insert(lines.end(), c.inLog.begin(), c.inLog.end());
            lines.push_back(end);
            EXPECT_EQ(events(), lines) << c.what;
            continue;
        }
        EXPECT_TRUE(!fakeHasFile(doorLogName) || fakeFile(doorLogName).empty()) << c.what;
        ASSERT_EQ(fakeLog.systemLog.size(), 3u) << c.what;
        EXPECT_EQ(fakeLog.systemLog[0], "node 1 pid 4242 " + c.reason) << c.what;
        EXPECT_EQ(fakeLog.systemLog[1], std::string("node 1 pid 4242 ") + startLine) << c.what;
        EXPECT_EQ(fakeLog.systemLog[2], "node 1 pid 4242 " + end) << c.what;
        // Standard error has the reason first, as a line of the log.
        EXPECT_EQ(fakeLog.standardError.find(stamp), 0u) << c.what;
        EXPECT_EQ(fakeLog.standardError.find(" node 1 pid 4242 " + c.reason + "\n"), stamp.size() + 2)
            << c.what << "\n" << fakeLog.standardError;
    }
}

TEST(DoorLogFormat, DateTimeNodeProcessAndText) {
    EXPECT_EQ(doorLogFormat(LogDateTime{2027, 1, 2, 3, 4, 5}, 12, 99, "end: x"),
              "2027-01-02 03:04:05 node 12 pid 99 end: x");
}
