// Each start-up failure ends the door with its own exit code; its reason is
// on the sysop's screen, in the log, and on standard error when that is a
// terminal of the sysop's own; the caller's line gets nothing.
#include <string>
#include <vector>

#include "door/startup/doorStartup.h"
#include "door/state/doorExitCodes.h"
#include "doorFixture.h"
#include "platform/fake/fakeLog.h"
#include "platform/fake/fakeStandardOutput.h"

namespace {

std::string dosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

struct EndCase {
    const char* what;
    std::string control;                                       // CLAYV.CTL; "-" for none
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    bool standardIoUsable;
    std::vector<int> usableSockets;
    std::vector<std::pair<std::string, std::string>> environment;
    bool lineAvailable;
    int exitCode;
    std::string reason;                                        // the start of the text on standard error
};

std::vector<EndCase> endCases() {
    const std::string socketDoor32 =
        dosLines({"2", "7", "38400", "Synchronet BBS", "4", "Jo Doe", "Jo", "50", "239", "1", "1"});
    const std::string wwivSocketDoor32 =
        dosLines({"0", "6", "38400", "WWIV 5.9.0", "2", "Jo Doe", "JO", "10", "3480", "1", "1"});
    return {
        {"missing control file", "-", {"1"}, {}, true, {}, {}, true, exitControlMissing,
         "CLAYV.CTL is missing"},
        {"invalid control-file value", "STATUS maybe", {"1"}, {}, true, {}, {}, true, exitControlInvalid,
         "CLAYV.CTL: invalid value: STATUS maybe"},
        {"missing drop file", "BBSTYPE DOOR32", {"1", "/nonexistent/door32.sys"}, {}, true, {}, {}, true,
         exitDropMissing, "/nonexistent/door32.sys: cannot be opened"},
        {"bare start without DORINFO.DEF", "BBSTYPE RBBS", {}, {}, true, {}, {}, true, exitDropMissing,
         "DORINFO.DEF: cannot be opened"},
        {"a node that is no number", "BBSTYPE RBBS", {"abc"}, {{"DORINFOabc.DEF", ""}}, true, {}, {}, true,
         exitDropInvalid, "the node \"abc\" is no node number (1 to 65535)"},
        {"comm type 2, a closed handle, no terminal on standard I/O", "BBSTYPE DOOR32", {"1"},
         {{"door32.sys", socketDoor32}}, false, {}, {}, true, exitNoCallerLine,
         "no line reaches the caller: door32.sys: comm type 2, handle 7 (no open socket); standard input is "
         "the device /dev/null, standard output the device /dev/null"},
        {"WWIV's socket door without its socket", "BBSTYPE DOOR32", {"1"}, {{"door32.sys", wwivSocketDoor32}},
         false, {}, {}, true, exitNoCallerLine,
         "no line reaches the caller: door32.sys: comm type 0, handle 6 (no open socket)"},
        {"DORINFO for a caller on COM1, no line", "BBSTYPE RBBS", {"1"},
         {{"DORINFO1.DEF", dosLines({"B", "S", "O", "COM1", "2400 BAUD", "", "JO", "DOE", "", "1", "1", "9"})}},
         false, {}, {}, true, exitNoCallerLine,
         "no line reaches the caller: the drop file names no connection of its own"},
        {"CLAYV_LINE that cannot be opened", "BBSTYPE DOOR32", {"1"}, {{"door32.sys", socketDoor32}}, false, {},
         {{"CLAYV_LINE", "tcp:127.0.0.1:9"}}, false, exitNoCallerLine,
         "no line reaches the caller: CLAYV_LINE=tcp:127.0.0.1:9 could not be opened"},
    };
}

class DoorStartupEnds : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        fakeLogReset();
        doorState = DoorState{};
        fakeStandardError.clear();
        fakeStandardErrorIsSysopTerminal = false;
    }
    int run(const EndCase& c) {
        if (c.control != "-") fakeSetFile("CLAYV.CTL", c.control + "\r\n");
        for (const auto& [name, contents] : c.files) fakeSetFile(name, contents);
        for (const auto& [name, value] : c.environment) fake.environment[name] = value;
        fake.standardIoUsable = c.standardIoUsable;
        fake.usableSockets = c.usableSockets;
        fake.lineAvailable = c.lineAvailable;
        fake.args = c.args;
        return exitCodeOf([] { doorInit("CLAYV.CTL"); });
    }
};

TEST_F(DoorStartupEnds, EachFailureHasItsCodeAndTellsTheSysop) {
    for (const EndCase& c : endCases()) {
        SCOPED_TRACE(c.what);
        for (bool sysopTerminal : {true, false}) {
            SetUp();
            fakeStandardErrorIsSysopTerminal = sysopTerminal;
            EXPECT_EQ(run(c), c.exitCode);
            if (sysopTerminal) {
                EXPECT_EQ(fakeStandardError.rfind("rangedoor: " + c.reason, 0), 0u) << fakeStandardError;
                EXPECT_EQ(fakeStandardError.back(), '\n');
            } else {
                EXPECT_EQ(fakeStandardError, "");
            }
            // The log has the reason too; the caller gets nothing at all.
            EXPECT_NE(fakeFile("CLAYV.LOG").find("error: "), std::string::npos);
            EXPECT_EQ(fake.lineOutput, "");
            EXPECT_FALSE(fake.lineOpened);
        }
    }
}

// The start the failing cases are near to, which goes on: a socket handle
// that is open, WWIV's socket on comm type 0 included.
TEST_F(DoorStartupEnds, AnOpenHandleIsTheCallersLine) {
    EndCase c = endCases()[6];
    c.usableSockets = {6};
    EXPECT_EQ(run(c), -1);
    EXPECT_FALSE(doorState.localMode);
    EXPECT_EQ(fake.lineSourceHandle, 6);
    EXPECT_TRUE(fake.lineOpened);
    EXPECT_EQ(doorState.timeLimitMinutes, 58);

    // Standard input and output that carry a caller come first there: the
    // file said local, and a host's STDIO door may inherit other sockets.
    SetUp();
    c.standardIoUsable = true;
    EXPECT_EQ(run(c), -1);
    EXPECT_EQ(fake.lineSourceKind, 0);
    EXPECT_EQ(fake.lineSourceHandle, -1);
    EXPECT_FALSE(doorState.localMode);

    SetUp();
    c = endCases()[5];
    c.usableSockets = {7};
    EXPECT_EQ(run(c), -1);
    EXPECT_EQ(fake.lineSourceHandle, 7);
    EXPECT_TRUE(fake.lineOpened);
}

}  // namespace
