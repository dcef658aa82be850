// The door started as today's hosts start it, on the platform test double:
// their drop files (ENiGMA's own, byte for byte, and the layouts other hosts
// write), the drop file named on the command line, and the connection the
// file names, against the summary screen and the state they leave.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/io/doorInput.h"
#include "door/startup/doorDropFile.h"
#include "door/startup/doorStartup.h"
#include "door/state/doorExitCodes.h"
#include "doorFixture.h"
#include "platform/callerLine.h"

namespace {

// Binary mode keeps the CR LF pairs as they are on disk, which the byte-for-byte cases rely on. A
// file that can't be opened raises no error here: the result is an empty string, and the case that
// uses it fails later, at its own checks.
std::string fixture(const std::string& name, const std::string& host = "enigma-0.5") {
    std::ifstream in(std::string(FIXTURE_DIR) + "/" + host + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops each CR wherever it stands, so "a\r\nb\r\n" becomes "a\nb\n". The same contents can then
// be fed to a reader with both kinds of line ending and held against one expected result.
std::string lfOnly(std::string text) {
    std::erase(text, '\r');
    return text;
}

// The last line gets its CR LF too, and an empty string becomes a blank line of its own: {"a", ""}
// gives "a\r\n\r\n". Drop files are read by line position, so a blank entry must keep its place.
std::string dosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The local screen, each row without its trailing blanks.
std::string screenLines() {
    // Rows are joined with "\n" so that one find() can match text running over several rows;
    // without the trimming, the padding at the end of a row would break such a match.
    std::string all;
    for (int row = 1; row <= localScreen.rows; ++row) {
        std::string text = screenRowText(row);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps round to 0, so substr
        // returns an empty string and the row adds just its "\n".
        all += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
    }
    return all;
}

// The seven adjoining rows the door prints about the caller, in screen order, to be looked for
// inside screenLines(). Labels are padded to line up at the colon, so the blanks count. The "\n"
// after the last number matters: without it, an expected access level of 10 would also match a
// screen showing 100.
std::string summary(const std::string& baud, bool local, int graphics, int minutes, int port,
                    const std::string& user, int access) {
    return "    Baud rate: " + baud + "\n        Local: " + (local ? "TRUE" : "FALSE") +
           "\n     Graphics: " + std::to_string(graphics) + "\n    Time left: " + std::to_string(minutes) +
           "\n     Com Port: " + std::to_string(port) + "\n         User: " + user +
           "\n Access level: " + std::to_string(access) + "\n";
}

// LineSource values as plain ints, so that they fit the tables below and compare directly with
// fake.lineSourceKind.
const int standardIo = static_cast<int>(LineSource::standardIo);
const int socketHandle = static_cast<int>(LineSource::socketHandle);
const int serialHandle = static_cast<int>(LineSource::serialHandle);

// A DOOR.SYS as hosts that write only its first 20 lines do.
std::vector<std::string> doorSys20() {
    return {"COM2:", "19200", "8", "3", "19200", "Y", "Y", "Y", "Y", "Jane Doe", "Springfield", "555-1234",
            "555-1234", "SECRET", "30", "5", "12/22/26", "3600", "60", "NG"};
}
std::vector<std::string> doorSys31() {
    std::vector<std::string> lines = doorSys20();
    lines[20 - 1] = "7E";
    for (const char* more : {"24", "N", "1,2,3", "1", "01/01/99", "1", "Z", "0", "0", "0", "999999"})
        lines.push_back(more);
    return lines;
}

// One start of the door: what the host provides, from control to usableTerminals, then what must
// come of it. The rows are filled by position, so a new field has to go into each row at the same
// place.
struct HostCase {
    const char* name;
    // start() adds the closing CR LF, so a row writes "\r\n" just between two settings, as in
    // "BBSTYPE DOOR32\r\nREALNAMES".
    std::string control;                                       // CLAYV.CTL
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;   // name, contents
    bool standardIoUsable;
    // Handles the test double is to accept as a socket or as a terminal. The lists are separate so
    // that a row can offer the file's number as the wrong kind of handle.
    std::vector<int> usableSockets, usableTerminals;
    std::string summary;                                       // from "    Baud rate: " on
    int node;
    // For a caller on standard I/O the expected handle is -1 after a door32.sys, but 0 after a
    // DOOR.SYS or DORINFO file, which name no handle.
    int sourceKind, sourceHandle;
};

// Builds the table on call. Rows that share a drop file also share its expected summary, so a
// difference in path, line ending or BBSTYPE must not change what the caller sees.
std::vector<HostCase> hostCases() {
    const std::string door32 = fixture("door32.sys");
    const std::string doorSys = fixture("DOOR.SYS");
    const std::string dorinfo = fixture("DORINFO1.DEF");
    // The three fixtures don't carry the same facts, so each needs its own summary: door32.sys
    // gives 115200 and 546 minutes, DOOR.SYS gives 57600 and 256, and DORINFO1.DEF gives 57600 and
    // 546 with another user name.
    const std::string enigmaDoor32 = summary("115200", false, 3, 546, 1, "SYS OP", 100);
    const std::string enigmaDoorSys = summary("57600", false, 3, 256, 1, "SYS OP", 100);
    const std::string enigmaDorinfo = summary("57600", false, 3, 546, 1, "SYS SYS", 100);
    // WWIV gives the time left in seconds.
    const std::string wwiv5 = dosLines({"0", "0", "0", "WWIV 5.9", "7", "Jane Roe", "JR", "50", "3600", "1", "2"});
    const std::string sbbsSocket =
        lfOnly(dosLines({"2", "7", "38400", "Synchronet 3.19", "12", "John Smith", "", "20", "90", "0", "4"}));
    // Some rows work as pairs. Handle 7 is used when socket 7 is usable; when just terminal 7 is,
    // the door must not take it for a socket and goes to standard I/O with -1. Handle 4 is usable
    // as both kinds, so comm type 1 alone must pick the serial line. The two comm type 0 rows
    // share one file and differ in standardIoUsable: with a usable stream the summary says Local
    // FALSE despite the rate of 0, without one TRUE.
    return {
        {"ENiGMA's door32.sys in the folder", "BBSTYPE DOOR32", {"1"}, {{"door32.sys", door32}}, true, {}, {},
         enigmaDoor32, 1, standardIo, -1},
        {"ENiGMA's door32.sys named by path", "BBSTYPE RBBS", {"1", "/enigma/drop/node1/door32.sys"},
         {{"/enigma/drop/node1/door32.sys", door32}}, true, {}, {}, enigmaDoor32, 1, standardIo, -1},
        {"ENiGMA's door32.sys, LF only", "", {"1", "/enigma/drop/node1/door32.sys"},
         {{"/enigma/drop/node1/door32.sys", lfOnly(door32)}}, true, {}, {}, enigmaDoor32, 1, standardIo, -1},
        {"ENiGMA's folder under BBSTYPE DOOR32", "BBSTYPE DOOR32", {"1", "/enigma/drop/node1/"},
         {{"/enigma/drop/node1/door32.sys", door32}}, true, {}, {}, enigmaDoor32, 1, standardIo, -1},
        {"REALNAMES takes the real name", "BBSTYPE DOOR32\r\nREALNAMES", {"1"}, {{"door32.sys", door32}}, true, {},
         {}, summary("115200", false, 3, 546, 1, "CLAY PIGEON", 100), 1, standardIo, -1},
        {"ENiGMA's DOOR.SYS", "BBSTYPE DOORSYS", {"1"}, {{"DOOR.SYS", doorSys}}, true, {}, {}, enigmaDoorSys, 1,
         standardIo, 0},
        {"ENiGMA's DOOR.SYS named, LF only", "BBSTYPE DOOR32", {"1", "/drop/Door.Sys"},
         {{"/drop/Door.Sys", lfOnly(doorSys)}}, true, {}, {}, enigmaDoorSys, 1, standardIo, 0},
        {"ENiGMA's DORINFO1.DEF with its bare rate", "BBSTYPE RBBS", {"1"}, {{"DORINFO1.DEF", dorinfo}}, true, {},
         {}, enigmaDorinfo, 1, standardIo, 0},
        {"ENiGMA's DORINFO1.DEF, LF only", "BBSTYPE QUICK", {"1"},
         {{"DORINFO1.DEF", lfOnly(dorinfo)}}, true, {}, {}, enigmaDorinfo, 1, standardIo, 0},
        {"ENiGMA's DORINFO0.DEF for node 10, named", "", {"10", "/enigma/drop/node10/DORINFO0.DEF"},
         {{"/enigma/drop/node10/DORINFO0.DEF", fixture("DORINFO0.DEF")}}, true, {}, {}, enigmaDorinfo, 10,
         standardIo, 0},
        {"DOOR.SYS of 20 lines", "BBSTYPE DOORSYS", {"3"}, {{"door.sys", dosLines(doorSys20())}}, true, {}, {},
         summary("19200", false, 1, 60, 2, "JANE DOE", 30), 3, standardIo, 0},
        {"DOOR.SYS of 31 lines, another name", "BBSTYPE DOORSYS", {"3", "/bbs/node3.drop"},
         {{"/bbs/node3.drop", dosLines(doorSys31())}}, true, {}, {},
         summary("19200", false, 1, 60, 2, "JANE DOE", 30), 3, standardIo, 0},
        {"door32.sys with a live socket", "BBSTYPE DOOR32", {"4", "/sbbs/node4/door32.sys"},
         {{"/sbbs/node4/door32.sys", sbbsSocket}}, false, {7}, {},
         summary("38400", false, 1, 90, 1, "JOHN SMITH", 20), 4, socketHandle, 7},
        {"door32.sys with a socket that is not open", "BBSTYPE DOOR32", {"4", "/sbbs/node4/door32.sys"},
         {{"/sbbs/node4/door32.sys", sbbsSocket}}, true, {5}, {7},
         summary("38400", false, 1, 90, 1, "JOHN SMITH", 20), 4, standardIo, -1},
        {"door32.sys on a serial line", "BBSTYPE DOOR32", {"1"},
         {{"door32.sys", dosLines({"1", "4", "2400", "RBBS", "1", "Old Timer", "", "10", "30", "1", "1"})}}, false,
         {4}, {4}, summary("2400", false, 3, 30, 1, "OLD TIMER", 10), 1, serialHandle, 4},
        {"WWIV 5's comm type 0 for a caller on standard I/O", "BBSTYPE DOOR32", {"2"}, {{"door32.sys", wwiv5}},
         true, {}, {}, summary("0", false, 3, 60, 0, "JR", 50), 2, standardIo, -1},
        {"comm type 0 with no caller's line: local", "BBSTYPE DOOR32", {"2"}, {{"door32.sys", wwiv5}}, false, {},
         {}, summary("0", true, 3, 60, 0, "JR", 50), 2, standardIo, -1},
    };
}

// The test double and doorState are globals that outlive a test. Tests that loop over a table call
// SetUp() again for each row, since the framework runs it just once per test; without that, one
// row's files, line and state would leak into the next.
class DoorHostStart : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        doorState = DoorState{};
    }
    // doorInit as the host starts the door; the exit code when the program
    // ended, -1 when the door is ready.
    int start(const std::string& control, const std::vector<std::string>& args) {
        // The door runs inside this call, so drop files and the double's settings must be in place
        // before it, and after SetUp(), which would wipe them.
        fakeSetFile("CLAYV.CTL", control + "\r\n");
        fake.args = args;
        return exitCodeOf([] { doorInit("CLAYV.CTL"); });
    }
};

// Runs each row through a whole start, then checks three things that could disagree: the summary
// on the screen, the state kept by the door, and the line the test double was asked to open.
TEST_F(DoorHostStart, HostsDropFilesGiveTheSummaryAndTheLine) {
    for (const HostCase& c : hostCases()) {
        SetUp();
        for (const auto& [name, contents] : c.files) fakeSetFile(name, contents);
        fake.standardIoUsable = c.standardIoUsable;
        fake.usableSockets = c.usableSockets;
        fake.usableTerminals = c.usableTerminals;
        // A known value before the start, unlike the -1 that the door32.sys rows on standard I/O
        // expect, so those rows pass only if the door really hands over -1.
        fake.lineSourceHandle = 0;
        // ASSERT rather than EXPECT: after a start that ended the program the checks below would
        // mean nothing. It leaves the whole test, so the rows after a failed one are not run.
        ASSERT_EQ(start(c.control, c.args), -1) << c.name << "\n" << screenLines();
        EXPECT_NE(screenLines().find(c.summary), std::string::npos) << c.name << "\n" << screenLines();
        const DoorState& d = doorState;
        EXPECT_EQ(d.nodeNumber, c.node) << c.name;
        EXPECT_EQ(fake.lineSourceKind, c.sourceKind) << c.name;
        EXPECT_EQ(fake.lineSourceHandle, c.sourceHandle) << c.name;
        // The caller's line is opened and set to the whole rate exactly when
        // the door is not local.
        EXPECT_EQ(fake.lineOpened, !d.localMode) << c.name;
        EXPECT_EQ(fake.remoteCaller, !d.localMode) << c.name;
        if (!d.localMode) {
            EXPECT_EQ(fake.lineRate, d.baudRate) << c.name;
        }
        // The drop files here lead to level 1 or 3, so colours must be on for 3 and off for 1.
        EXPECT_EQ(d.ansiColors, d.graphicsLevel >= 3) << c.name;
    }
}

// Which line is the caller's, for each host's door32.sys and each way a host
// hands the door its standard streams; the handle a file names is open and
// a connected socket (the host's own, or the caller's). 's': the standard
// streams, 'h': the file's handle, 'x': no line reaches the caller, 'l': a
// local start, as the file says.
TEST_F(DoorHostStart, TheCallersLineByHostAndStandardStreams) {
    struct Door32Case {
        const char* host;
        std::string door32;
        // Repeats the number written in the drop file, because the double has to be told which
        // socket is open; -1 means the file names none.
        int handle;
        const char* byKind;   // pipes, the door's pty, an earlier session's pty, sockets, nothing usable
    };
    // In the "sshsh" rows the file says local but also names an open socket. Standard streams that
    // can belong to this door win; an earlier session's pty, or no usable stream at all, sends the
    // door to the handle. In the "hhhhh" rows the file declares a telnet socket, and the streams
    // are not considered.
    const Door32Case cases[] = {
        {"ENiGMA (telnet, handle -1)", fixture("door32.sys"), -1, "ssssx"},
        {"Synchronet's Standard I/O (local, -1)", fixture("door32/DOOR32.SYS", "synchronet-3.22"), -1, "ssssl"},
        {"Synchronet's Socket I/O (telnet, 17)", fixture("door32-socket/DOOR32.SYS", "synchronet-3.22"), 17, "hhhhh"},
        // WWIV's socket doors: the standard streams a wwivd started from a
        // terminal had are not the caller's.
        {"WWIV (local, 6)", fixture("door32/door32.sys", "wwiv-5.9"), 6, "sshsh"},
        // Envy's own socket, the caller on the pty Envy made.
        {"Envy (local, 4)", fixture("door32.sys", "envy-0.1"), 4, "sshsh"},
        {"Mystic as documented (telnet, 5)", fixture("door32.sys", "mystic-doc"), 5, "hhhhh"},
    };
    // Runs in step with kindNames and the letters of byKind. Pipes and sockets are both
    // StandardIoKind::streams, so columns 0 and 3 drive the door identically and their letters
    // must agree in each row.
    const StandardIoKind kinds[] = {StandardIoKind::streams, StandardIoKind::doorsTerminal,
                                    StandardIoKind::earlierTerminal, StandardIoKind::streams, StandardIoKind::none};
    const char* kindNames[] = {"pipes", "the door's pty", "an earlier session's pty", "sockets", "nothing"};
    for (const Door32Case& c : cases) {
        for (int k = 0; k < 5; ++k) {
            std::string what = std::string(c.host) + ", standard streams " + kindNames[k];
            SetUp();
            fakeSetFile("door32.sys", c.door32);
            fake.standardIoUsable = kinds[k] != StandardIoKind::none;
            fake.standardIoKind = kinds[k];
            if (c.handle > 0) fake.usableSockets = {c.handle};
            int code = start("BBSTYPE DOOR32", {"1"});
            // The start itself must fail with this exit code. No line was chosen, so the checks on
            // the line are skipped.
            if (c.byKind[k] == 'x') {
                EXPECT_EQ(code, exitNoCallerLine) << what;
                continue;
            }
            ASSERT_EQ(code, -1) << what;
            bool local = c.byKind[k] == 'l';
            EXPECT_EQ(doorState.localMode, local) << what;
            EXPECT_EQ(fake.lineOpened, !local) << what;
            bool onHandle = c.byKind[k] == 'h';
            // A local start has no 'h' either, so it too is expected to report standardIo and -1,
            // although no line is opened.
            EXPECT_EQ(fake.lineSourceKind, onHandle ? socketHandle : standardIo) << what;
            EXPECT_EQ(fake.lineSourceHandle, onHandle ? c.handle : -1) << what;
        }
    }
}

// The first start has no TELNET setting and shows that telnet handling is on by default for this
// file. Without that half, the false after TELNET OFF could just as well be the default.
TEST_F(DoorHostStart, TelnetOffAndTheStallLimitReachTheLine) {
    fakeSetFile("door32.sys", fixture("door32.sys"));
    fake.standardIoUsable = true;
    ASSERT_EQ(start("BBSTYPE DOOR32", {"1"}), -1);
    EXPECT_TRUE(fake.lineTelnet);
    SetUp();
    fakeSetFile("door32.sys", fixture("door32.sys"));
    ASSERT_EQ(start("BBSTYPE DOOR32\r\nTELNET OFF\r\nSTALL 0", {"1"}), -1);
    EXPECT_FALSE(fake.lineTelnet);
    EXPECT_EQ(fake.stallSeconds, 0);
}

// Synchronet hands a socket door its connection with telnet already taken
// out; DOOR32.SYS names the host, so there the handling is off by itself,
// and only there.
TEST_F(DoorHostStart, ASynchronetSocketCarriesNoTelnet) {
    struct TelnetCase {
        const char* name;
        std::string door32;
        bool telnet;
    };
    const TelnetCase cases[] = {
        {"Synchronet's Socket I/O", fixture("door32-socket/DOOR32.SYS", "synchronet-3.22"), false},
        {"Synchronet's name in any case",
         dosLines({"2", "17", "38400", "SYNCHRONET BBS for Linux", "4", "A B", "C", "10", "20", "1", "1"}), false},
        {"another host's socket", dosLines({"2", "17", "38400", "Magicka BBS", "4", "A B", "C", "10", "20", "1", "1"}),
         true},
        {"a host named like it", dosLines({"2", "17", "38400", "Synchro", "4", "A B", "C", "10", "20", "1", "1"}), true},
    };
    for (const TelnetCase& c : cases) {
        SetUp();
        fakeSetFile("DOOR32.SYS", c.door32);
        fake.usableSockets = {17};
        ASSERT_EQ(start("BBSTYPE DOOR32", {"1"}), -1) << c.name;
        // Makes sure the telnet flag belongs to the socket; on standard I/O the check after it
        // would test another path.
        EXPECT_EQ(fake.lineSourceKind, socketHandle) << c.name;
        EXPECT_EQ(fake.lineTelnet, c.telnet) << c.name;
    }
}

TEST_F(DoorHostStart, ANamedDropFileThatIsMissingEndsTheDoorWithItsPath) {
    // The path ends in a known drop file name, so it is taken as the file itself, over BBSTYPE
    // RBBS, and reported unchanged.
    EXPECT_EQ(start("BBSTYPE RBBS", {"1", "/enigma/drop/node1/door32.sys"}), exitDropMissing);
    EXPECT_NE(screenLines().find("Error in opening \"/enigma/drop/node1/door32.sys\""), std::string::npos)
        << screenLines();
    // The missing file must end the start before a line is opened.
    EXPECT_FALSE(fake.lineOpened);

    SetUp();
    // Here the path ends in no known name and no such file exists, so it counts as a folder.
    // BBSTYPE RBBS and node 1 make DORINFO1.DEF, which is joined on with a slash, and the message
    // has another wording.
    EXPECT_EQ(start("BBSTYPE RBBS", {"1", "/enigma/drop/node1"}), exitDropMissing);
    EXPECT_NE(screenLines().find("Can't open /enigma/drop/node1/DORINFO1.DEF"), std::string::npos)
        << screenLines();
}

// A drop file that says local (COM0:, a speed of 0) while a caller is on the
// standard input and output: the door talks to the caller, and the caller's
// ESC d, ESC h and arrows are the game's keys, never the sysop's.
TEST_F(DoorHostStart, ACallerOnALocalDropFileNeverGetsTheSysopsKeys) {
    // Either change would make the file local by itself; both are made so that no trace of a
    // remote caller is left in it. That the door still ends up with localMode false comes from the
    // usable standard I/O alone.
    std::vector<std::string> local = doorSys20();
    local[0] = "COM0:";
    local[1] = "0";
    fakeSetFile("DOOR.SYS", dosLines(local));
    fake.standardIoUsable = true;
    ASSERT_EQ(start("BBSTYPE DOORSYS\r\nSTATUS ON", {"1"}), -1);
    const DoorState& d = doorState;
    ASSERT_FALSE(d.localMode);
    EXPECT_TRUE(fake.remoteCaller);
    EXPECT_TRUE(fake.lineOpened);
    EXPECT_NE(screenLines().find("        Local: FALSE"), std::string::npos);

    // The literals are split because a hex escape takes in every hex digit after it: "\x1bd" would
    // be one character. The bytes make eight keys: ESC d and ESC h are two each, 27 and the
    // letter, the cursor sequences are 5, 24 and, with a digit before the letter, 5 again, and x
    // is itself.
    fakeLineSend("\x1b" "d" "\x1b" "h" "\x1b[A" "\x1b[B" "\x1b[2A" "x");
    std::vector<int> keys;
    for (int i = 0; i < 8; ++i) keys.push_back(doorGetKey());
    EXPECT_EQ(keys, (std::vector<int>{27, 'd', 27, 'h', 5, 24, 5, 'x'}));
    // Had the keys been taken as the sysop's, the time credit, the shell runs or a help box in the
    // output would show it; the next test shows local keys changing the credit and opening the
    // help.
    EXPECT_EQ(d.timeCredit, 0);
    EXPECT_TRUE(fake.shellRuns.empty());
    // A help box would have waited for a local key, and there is none.
    EXPECT_EQ(fake.lineOutput.find("Sysop"), std::string::npos);
    EXPECT_NE(fake.lineOutput.find("GateWright door runtime"), std::string::npos);
}

// With no line that could carry a caller, such a drop file is a local start
// as it always was: the sysop's screen and keys are the door's.
TEST_F(DoorHostStart, ALocalDropFileWithoutACallersLineStaysLocal) {
    // Only the port is changed; the speed stays 19200. COM0: is enough for a local start.
    std::vector<std::string> local = doorSys20();
    local[0] = "COM0:";
    fakeSetFile("DOOR.SYS", dosLines(local));
    fake.standardIoUsable = false;
    ASSERT_EQ(start("BBSTYPE DOORSYS\r\nSTATUS ON", {"1"}), -1);
    ASSERT_TRUE(doorState.localMode);
    EXPECT_FALSE(fake.remoteCaller);
    EXPECT_FALSE(fake.lineOpened);
    EXPECT_NE(screenLines().find("        Local: TRUE"), std::string::npos);
    // Must be on before the keys are read: the help box is gone again when doorGetKey() returns,
    // so it can be found just in the screens kept at each key read.
    fake.captureScreens = true;
    // An extended key is a NUL and a scan code, here 0x48 (up arrow) and 0x23 (Alt-H). The length
    // 2 is needed since a C string would end at the NUL. The blank answers the help box, so x is
    // the first key the door delivers.
    fakeType(std::string("\0\x48", 2) + std::string("\0\x23", 2) + " " + "x");
    EXPECT_EQ(doorGetKey(), 'x');
    EXPECT_EQ(doorState.timeCredit, 2);
    bool helpShown = false;
    for (const std::string& shown : fake.screensAtKeyReads)
        helpShown = helpShown || shown.find("- - - Ruzo Vuzezu Help - - -") != std::string::npos;
    EXPECT_TRUE(helpShown);

    // A line named by CLAYV_LINE carries a caller too.
    SetUp();
    fakeSetFile("DOOR.SYS", dosLines(local));
    // The drop file is the same, and after the reset the environment is the one thing added, so
    // the change from local to remote must come from it.
    fake.environment["CLAYV_LINE"] = "socket:5";
    ASSERT_EQ(start("BBSTYPE DOORSYS", {"1"}), -1);
    EXPECT_FALSE(doorState.localMode);
    EXPECT_TRUE(fake.lineOpened);
}

TEST_F(DoorHostStart, TheSecondParameterChoosesTheReaderByItsName) {
    fakeSetFile("/drop/mine.txt", "x");
    // These two files are the only ones present. A known file name is chosen whether or not it
    // exists, as with /a/DOOR32.SYS; an unknown name must exist to be taken as a file, as mine.txt
    // does; otherwise the path is a folder. An empty file name in the table means that there is
    // nothing to read.
    fakeSetFile("/up/DOOR.SYS", "x");
    // The first three fields go into doorChooseDropFile(), the last two are the reader and file it
    // must choose.
    struct {
        uint8_t bbsType;
        const char* node;
        const char* path;
        uint8_t reader;
        const char* file;
    } cases[] = {
        {bbsTypeDorinfo, "1", "", bbsTypeDorinfo, "DORINFO1.DEF"},
        {bbsTypeNone, "1", "", bbsTypeNone, ""},
        {bbsTypeWwiv, "1", "", bbsTypeWwiv, "chain.txt"},
        {bbsTypeNone, "1", "/a/DOOR32.SYS", bbsTypeDoor32, "/a/DOOR32.SYS"},
        {bbsTypeDorinfo, "1", "/a/door.sys", bbsTypeDoorSys, "/a/door.sys"},
        {bbsTypeDoor32, "1", "/a/dorinfo2.def", bbsTypeDorinfo, "/a/dorinfo2.def"},
        {bbsTypeDoor32, "1", "dorinfo.def", bbsTypeDorinfo, "dorinfo.def"},
        {bbsTypeDoor32, "1", "/a/Chain.Txt", bbsTypeWwiv, "/a/Chain.Txt"},
        {bbsTypeDoor32, "1", "/a/CALLINFO.BBS", bbsTypeWildcat, "/a/CALLINFO.BBS"},
        {bbsTypeDoor32, "1", "/a/info.bbs", bbsTypePhoenix, "/a/info.bbs"},
        {bbsTypeDoor32, "1", "/a/pcboard.sys", bbsTypePcboard14, "/a/pcboard.sys"},
        {bbsTypePcboard12, "1", "/a/PCBOARD.SYS", bbsTypePcboard12, "/a/PCBOARD.SYS"},
        // Another name: the file itself, read as BBSTYPE says.
        {bbsTypeDoorSys, "1", "/drop/mine.txt", bbsTypeDoorSys, "/drop/mine.txt"},
        {bbsTypeNone, "1", "/drop/mine.txt", bbsTypeNone, ""},
        // A folder: BBSTYPE's file in it, found in upper or lower case.
        {bbsTypeDoorSys, "1", "/up", bbsTypeDoorSys, "/up/DOOR.SYS"},
        {bbsTypeDoorSys, "1", "/up/", bbsTypeDoorSys, "/up/DOOR.SYS"},
        {bbsTypeDoor32, "1", "/none", bbsTypeDoor32, "/none/door32.sys"},
        {bbsTypeDorinfo, "7", "/none", bbsTypeDorinfo, "/none/DORINFO7.DEF"},
        // The first parameter never carries a path, in a folder neither.
        {bbsTypeDorinfo, "../7", "/none", bbsTypeDorinfo, "DORINFO../7.DEF"},
    };
    for (const auto& c : cases) {
        DoorDropFileChoice choice = doorChooseDropFile(c.bbsType, c.node, c.path);
        EXPECT_EQ(choice.bbsType, c.reader) << c.path;
        EXPECT_EQ(choice.fileName, c.file) << c.path;
    }
}

TEST_F(DoorHostStart, DorinfoRatesBareAndWhole) {
    // The number may stand alone, or be followed by a comma or by BAUD in either case, and
    // trailing blanks are ignored. Other text after it, as in "57600 N81", makes the rate 0, and a
    // rate of 0 makes the caller local.
    struct {
        const char* line5;
        uint32_t rate;
    } cases[] = {{"57600", 57600},         {"57600,N,8,1", 57600}, {"115200 BAUD,N,8,1", 115200},
                 {"2400 baud", 2400},      {"38400 ", 38400},      {"LOCAL", 0},
                 {"0", 0},                 {"", 0},                {"0 BAUD,N,8,1", 0},
                 {"57600 N81", 0}};
    for (const auto& c : cases) {
        SetUp();
        // The reader is called directly, without start(), so the parameters have to be set by
        // hand.
        fake.args = {"1"};
        fakeSetFile("DORINFO1.DEF", dosLines({"BBS", "A", "B", "COM1", c.line5, "0", "JO", "DOE", "X", "1", "9", "30"}));
        doorReadDropFileAs(bbsTypeDorinfo, "DORINFO1.DEF");
        EXPECT_EQ(doorState.baudRate, c.rate) << c.line5;
        EXPECT_EQ(doorState.localMode, c.rate == 0) << c.line5;
    }
}

TEST_F(DoorHostStart, DoorSysLines) {
    // Each row replaces one line of doorSys20(), whose own values are graphics 1, 60 minutes, port
    // 2 and not local; the other expected fields must stay at these. Minutes are held to 0 to
    // 32767, so "99999" gives 32767 and "-3" gives 0. A speed of 0 makes the caller local but
    // leaves port 2.
    struct {
        int line;
        const char* text;
        int graphics, minutes, port;
        bool local;
    } cases[] = {
        {20, "GR", 3, 60, 2, false},   {20, "gr ", 3, 60, 2, false}, {20, "NG", 1, 60, 2, false},
        {20, "7E", 1, 60, 2, false},   {20, "", 1, 60, 2, false},    {19, "99999", 1, 32767, 2, false},
        {19, "-3", 1, 0, 2, false},   {1, "COM10:", 1, 60, 10, false}, {1, "COM0:", 1, 60, 0, true},
        {1, "COM3", 1, 60, 3, false},  {1, "LOCAL", 1, 60, 0, true},   {2, "0", 1, 60, 2, true},
        {2, "115200", 1, 60, 2, false},
    };
    for (const auto& c : cases) {
        SetUp();
        std::vector<std::string> lines = doorSys20();
        // Table lines count from 1, the vector from 0.
        lines[c.line - 1] = c.text;
        fakeSetFile("DOOR.SYS", dosLines(lines));
        doorReadDropFileAs(bbsTypeDoorSys, "DOOR.SYS");
        const DoorState& d = doorState;
        EXPECT_EQ(d.graphicsLevel, c.graphics) << c.line << " " << c.text;
        EXPECT_EQ(d.timeLimitMinutes, c.minutes) << c.line << " " << c.text;
        EXPECT_EQ(d.comPort, c.port) << c.line << " " << c.text;
        EXPECT_EQ(d.localMode, c.local) << c.line << " " << c.text;
    }
    // The alias rules over the real name; blanks alone are no alias.
    for (auto [alias, user] : {std::pair<std::string, std::string>{"  ", "JANE DOE"}, {"jd the kid", "JD THE KID"}}) {
        SetUp();
        std::vector<std::string> lines = doorSys31();
        lines.insert(lines.end(), {"", "", "", "Sys Op", alias});
        fakeSetFile("DOOR.SYS", dosLines(lines));
        doorReadDropFileAs(bbsTypeDoorSys, "DOOR.SYS");
        // The name is kept in two parts, so they are joined again; "jd the kid" must come back
        // whole and in upper case.
        EXPECT_EQ(doorState.userFirstName + " " + doorState.userLastName, user) << alias;
    }
}

TEST_F(DoorHostStart, Door32EmulationsAndCommTypes) {
    // Emulations 1 to 4 give graphics level 3. Anything else, be it 0, 5, an empty line or a word,
    // falls back to 1.
    for (auto [emulation, graphics] : {std::pair<const char*, int>{"0", 1}, {"1", 3}, {"2", 3}, {"3", 3}, {"4", 3},
                                       {"5", 1}, {"", 1}, {"ANSI", 1}}) {
        SetUp();
        fakeSetFile("door32.sys", dosLines({"2", "-1", "115200", "X", "1", "A B", "", "10", "20", emulation, "1"}));
        doorReadDropFileAs(bbsTypeDoor32, "door32.sys");
        EXPECT_EQ(doorState.graphicsLevel, graphics) << emulation;
    }
    // Only comm types 1 and 2 name a connection; anything else is local.
    for (auto [commType, local] : {std::pair<const char*, bool>{"0", true}, {"1", false}, {"2", false}, {"3", true},
                                   {"", true}, {"2 ", false}}) {
        SetUp();
        // Makes the double accept even -1 as a socket, so a door that passed the file's -1 on as a
        // socket would be caught by the checks below. Expected is standard I/O for every comm
        // type.
        fake.usableSockets = {-1};
        fakeSetFile("door32.sys", dosLines({commType, "-1", "9600", "X", "1", "A B", "", "10", "20", "1", "1"}));
        doorReadDropFileAs(bbsTypeDoor32, "door32.sys");
        EXPECT_EQ(doorState.localMode, local) << commType;
        EXPECT_EQ(fake.lineSourceKind, standardIo) << commType;
        EXPECT_EQ(fake.lineSourceHandle, -1) << commType;
    }
}

}  // namespace
