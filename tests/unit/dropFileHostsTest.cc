// The drop files as hosts write them, read through doorInit: one player name
// whichever file a host offers, the minutes and nodes held in the door's
// ranges whatever number a file holds, and names and texts that carry no
// control byte into the door.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "door/io/doorSysop.h"
#include "door/startup/doorStartup.h"
#include "door/state/doorExitCodes.h"
#include "door/watched/doorWatch.h"
#include "doorFixture.h"
#include "platform/fake/fakeNodeWatch.h"
#include "platform/fake/fakeStandardOutput.h"

namespace {

std::string fixture(const std::string& path) {
    std::ifstream in(std::string(FIXTURE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string dosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class DropFileHosts : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        fakeNodeWatchReset();
        fakeWatch.available = true;
        doorState = DoorState{};
        fakeStandardError.clear();
        fakeStandardErrorIsSysopTerminal = false;
    }
    // doorInit as a host starts the door; the exit code when the program
    // ended, -1 when the door is ready.
    int start(const std::string& control, const std::vector<std::string>& args) {
        fakeSetFile("CLAYV.CTL", control + "\r\n");
        fake.args = args;
        return exitCodeOf([] { doorInit("CLAYV.CTL"); });
    }
    // Starts on one drop file named on the command line, as hosts pass it.
    int startOn(const std::string& name, const std::string& contents, const std::string& control = "BBSTYPE DOOR32",
                const std::string& node = "1") {
        fakeSetFile("/drop/" + name, contents);
        return start(control, {node, "/drop/" + name});
    }
    std::string player() { return doorState.userFirstName + " " + doorState.userLastName; }
};

struct HostFile {
    const char* path;        // under the fixtures
    const char* control;     // CLAYV.CTL
    const char* player;
    int minutes;
};

// Every file a host offers names the caller its DOOR32.SYS names. The
// minutes are the host's for the moment it wrote each file.
TEST_F(DropFileHosts, EveryFileOfAHostNamesTheSamePlayer) {
    const HostFile files[] = {
        {"synchronet-3.22/door32/DOOR32.SYS", "BBSTYPE DOOR32", "CALAMITY JANE", 239},
        {"synchronet-3.22/door32-socket/DOOR32.SYS", "BBSTYPE DOOR32", "CALAMITY JANE", 239},
        // Line 36 holds the chat handle "Calamity": the user name wins.
        {"synchronet-3.22/doorsys/DOOR.SYS", "BBSTYPE DOORSYS", "CALAMITY JANE", 239},
        {"synchronet-3.22/dorinfo/DORINFO1.DEF", "BBSTYPE RBBS", "CALAMITY JANE", 239},
        {"synchronet-3.22/dorinfo-color1/DORINFO1.DEF", "BBSTYPE RBBS\r\nCOLOR1", "CALAMITY JANE", 239},
        {"synchronet-3.22/chain/CHAIN.TXT", "BBSTYPE WWIV", "CALAMITY JANE", 240},
        {"synchronet-3.22/callinfo/CALLINFO.BBS", "BBSTYPE WILDCAT", "CALAMITY JANE", 239},
        {"synchronet-3.22/pcboard/PCBOARD.SYS", "BBSTYPE PCB14", "CALAMITY JANE", 239},
        {"enigma-0.5/door32.sys", "BBSTYPE DOOR32", "SYS OP", 546},
        // ENiGMA's DOOR.SYS has the real name on line 10 and the alias on 36.
        {"enigma-0.5/DOOR.SYS", "BBSTYPE DOORSYS", "SYS OP", 256},
        // (ENiGMA's DORINFO holds only the first word of the name, twice:
        // "Sys", "Sys". No reader can find the rest.)
        {"wwiv-5.9/door32/door32.sys", "BBSTYPE DOOR32", "CALAMITY JANE", 58},
        {"wwiv-5.9/doorsys/door.sys", "BBSTYPE DOORSYS", "CALAMITY JANE", 58},
        // The whole name on line 7, line 8 empty.
        {"wwiv-5.9/dorinfo/dorinfo1.def", "BBSTYPE RBBS", "CALAMITY JANE", 58},
        {"wwiv-5.9/chain/chain.txt", "BBSTYPE WWIV", "CALAMITY JANE", 60},
    };
    for (const HostFile& f : files) {
        SCOPED_TRACE(f.path);
        SetUp();
        std::string path = f.path;
        std::string name = path.substr(path.rfind('/') + 1);
        ASSERT_EQ(startOn(name, fixture(path), f.control), -1);
        EXPECT_EQ(player(), f.player);
        EXPECT_EQ(doorState.timeLimitMinutes, f.minutes);
        EXPECT_EQ(doorState.nodeNumber, 1);
    }
}

struct MinutesCase {
    const char* what;
    const char* name;            // the drop file's name, which picks the reader
    std::string contents;
    int minutes;
};

std::string door32(const std::string& host, const std::string& minutes) {
    return dosLines({"2", "-1", "38400", host, "1", "Jo Doe", "", "10", minutes, "1", "1"});
}
std::string dorinfo(const std::string& minutes) {
    return dosLines({"BBS", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", "JO", "DOE", "X", "1", "10", minutes});
}
std::string callinfo(const std::string& minutes) {
    std::vector<std::string> lines(31, "");
    lines[0] = "Jo Doe";
    lines[4] = minutes;
    lines[27] = "REMOTE";
    lines[28] = "COM1";
    lines[30] = "2400";
    return dosLines(lines);
}
std::string infoBbs(const std::string& minutes) {
    return dosLines({"Jo Doe", "2400", "1", "10", "FALSE", "", minutes, "TRUE", ""});
}
std::string doorSys(const std::string& minutes) {
    std::vector<std::string> lines(20, "");
    lines[0] = "COM1:";
    lines[1] = "2400";
    lines[3] = "1";
    lines[9] = "Jo Doe";
    lines[18] = minutes;
    return dosLines(lines);
}
std::string pcboard14(uint16_t minutes) {
    std::string r(128, ' ');
    r.replace(18, 5, "2400 ");
    r.replace(25, 2, "JO");
    r.replace(84, 6, "JO DOE");
    r[109] = static_cast<char>(minutes & 0xFF);
    r[110] = static_cast<char>(minutes >> 8);
    r[125] = '1';
    return r;
}

// Each reader's minutes are a plain 32-bit number held in 0 to 32767: a
// host's "unlimited" is the most, never its low 16 bits.
TEST_F(DropFileHosts, MinutesAreHeldToTheMostTheDoorGives) {
    const MinutesCase cases[] = {
        {"DOOR32.SYS", "door32.sys", door32("X", "546"), 546},
        {"DOOR32.SYS, 11 digits", "door32.sys", door32("X", "99999999999"), 32767},
        {"DOOR32.SYS, 99999", "door32.sys", door32("X", "99999"), 32767},
        {"DOOR32.SYS, negative", "door32.sys", door32("X", "-5"), 0},
        {"WWIV's DOOR32.SYS, seconds", "door32.sys", door32("WWIV 5.9.0", "3480"), 58},
        {"WWIV's DOOR32.SYS, seconds rounded down", "door32.sys", door32("wwiv 5.9.0", "3539"), 58},
        {"WWIV's DOOR32.SYS, 11 digits", "door32.sys", door32("WWIV 5.9.0", "99999999999"), 32767},
        {"DORINFO, 99999", "DORINFO1.DEF", dorinfo("99999"), 32767},
        {"DORINFO, 65535", "DORINFO1.DEF", dorinfo("65535"), 32767},
        {"DORINFO, 32768", "DORINFO1.DEF", dorinfo("32768"), 32767},
        {"CALLINFO.BBS, 99999", "CALLINFO.BBS", callinfo("99999"), 32767},
        {"CALLINFO.BBS, 65535", "CALLINFO.BBS", callinfo("65535"), 32767},
        {"INFO.BBS, 99999", "INFO.BBS", infoBbs("99999"), 32767},
        {"INFO.BBS, 65535", "INFO.BBS", infoBbs("65535"), 32767},
        {"DOOR.SYS, 11 digits", "DOOR.SYS", doorSys("99999999999"), 32767},
        {"PCBoard 14, 65535", "PCBOARD.SYS", pcboard14(65535), 32767},
        {"PCBoard 14, 32767", "PCBOARD.SYS", pcboard14(32767), 32767},
        {"PCBoard 14, 32768", "PCBOARD.SYS", pcboard14(32768), 32767},
    };
    for (const MinutesCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_EQ(startOn(c.name, c.contents), -1);
        EXPECT_EQ(doorState.timeLimitMinutes, c.minutes);
    }
}

// The sysop's time credit stays inside the same range: the most minutes
// and one more press of the up arrow is still the most, never negative.
TEST_F(DropFileHosts, TheTimeCreditKeepsToTheSameRange) {
    ASSERT_EQ(startOn("door32.sys", door32("X", "99999")), -1);
    doorSysopKey(72);
    EXPECT_EQ(doorMinutesLeft(), 32767);
    EXPECT_EQ(doorState.timeCredit, 0);
    doorSysopKey(80);
    EXPECT_EQ(doorMinutesLeft(), 32765);
    doorSysopKey(72);
    doorSysopKey(72);
    EXPECT_EQ(doorMinutesLeft(), 32767);
    // The time check lets such a caller play on.
    doorState.statusLineOn = true;
    doorUpdateStatus();
}

struct NodeCase {
    const char* what;
    std::vector<std::string> args;
    const char* name;   // the drop file in the folder
    std::string contents;
    const char* control;
    int exitCode;       // -1: the door is ready
    int node;
};

std::string door32Node(const std::string& node) {
    return dosLines({"2", "-1", "38400", "X", "1", "Jo Doe", "", "10", "60", "1", node});
}

// Nodes keep their whole value, 1 to 65535, from the command line or the
// drop file; a node that is no number is refused, never taken as node 0.
TEST_F(DropFileHosts, NodesKeepTheirWholeValue) {
    const std::string chain = fixture("wwiv-5.9/chain/chain.txt");
    const std::string dorinfoFile = dorinfo("60");
    const NodeCase cases[] = {
        {"DORINFO node 319", {"319"}, "DORINFO319.DEF", dorinfoFile, "BBSTYPE RBBS", -1, 319},
        {"DORINFO node 63", {"63"}, "DORINFO63.DEF", dorinfoFile, "BBSTYPE RBBS", -1, 63},
        {"DORINFO node 65535", {"65535"}, "DORINFO65535.DEF", dorinfoFile, "BBSTYPE RBBS", -1, 65535},
        {"CHAIN.TXT takes the command line's node", {"2"}, "chain.txt", chain, "BBSTYPE WWIV", -1, 2},
        {"CHAIN.TXT node 300", {"300"}, "chain.txt", chain, "BBSTYPE WWIV", -1, 300},
        {"CALLINFO.BBS takes it too", {"7"}, "callinfo.bbs", callinfo("60"), "BBSTYPE WILDCAT", -1, 7},
        {"DOOR32.SYS line 11, 300", {"1"}, "door32.sys", door32Node("300"), "BBSTYPE DOOR32", -1, 300},
        {"DOOR32.SYS line 11 empty: the command line's", {"9"}, "door32.sys", door32Node(""), "BBSTYPE DOOR32",
         -1, 9},
        {"DOOR32.SYS line 11 no number: the command line's", {"9"}, "door32.sys", door32Node("abc"),
         "BBSTYPE DOOR32", -1, 9},
        {"DOOR32.SYS line 11 no number and no node named", {}, "door32.sys", door32Node("abc"), "BBSTYPE DOOR32",
         exitDropInvalid, 0},
        {"DOOR.SYS line 4, 319", {"1"}, "DOOR.SYS", [] {
             std::string text = doorSys("60");
             return text.replace(text.find("\r\n1\r\n", 10), 5, "\r\n319\r\n");
         }(),
         "BBSTYPE DOORSYS", -1, 319},
        {"abc", {"abc"}, "DORINFOabc.DEF", dorinfoFile, "BBSTYPE RBBS", exitDropInvalid, 0},
        {"0", {"0"}, "DORINFO0.DEF", dorinfoFile, "BBSTYPE RBBS", exitDropInvalid, 0},
        {"65536", {"65536"}, "DORINFO65536.DEF", dorinfoFile, "BBSTYPE RBBS", exitDropInvalid, 0},
        {"CHAIN.TXT with a node that is no number", {"x2"}, "chain.txt", chain, "BBSTYPE WWIV", exitDropInvalid, 0},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        fakeSetFile(c.name, c.contents);
        EXPECT_EQ(start(c.control, c.args), c.exitCode);
        EXPECT_EQ(doorState.nodeNumber, c.node);
        if (c.exitCode == -1) {
            doorWatchStart();
            EXPECT_EQ(fakeWatch.openedNode, c.node);
        } else {
            EXPECT_FALSE(fake.lineOpened);
        }
    }
}

// The status line keeps each field to its columns: the longest names and a
// node of five digits never run into each other.
TEST_F(DropFileHosts, TheStatusLineCutsEachFieldToItsWidth) {
    ASSERT_EQ(startOn("door32.sys", dosLines({"2", "-1", "38400", "X", "1", "", std::string(30, 'F') + " " +
                                              std::string(100, 'L'), "10", "60", "1", "65535"})),
              -1);
    EXPECT_EQ(doorState.userLastName, std::string(30, 'L'));
    doorState.programName = "ClayVorantis";
    doorState.statusRedraw = true;
    doorUpdateStatus();
    std::string row = screenRowText(doorState.screenRows);
    const std::string centre = "ClayVorantis - Node 65535";
    size_t at = row.find(centre);
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_EQ(row.substr(0, at - 1), std::string(30, 'F').substr(0, at - 1));
    EXPECT_EQ(row[at - 1], ' ');
    EXPECT_EQ(row.substr(69, 3), "59:");
}

// Names and texts a drop file gives carry no control byte into the door,
// and UTF-8 becomes the PC character it shows, so a name keeps one column
// per letter.
TEST_F(DropFileHosts, NamesCarryNoControlBytes) {
    ASSERT_EQ(startOn("PCBOARD.SYS", fixture("outside/PCBOARD.SYS"), "BBSTYPE PCB14"), -1);
    EXPECT_EQ(doorState.userFirstName, "EVIL9");
    EXPECT_EQ(doorState.userLastName, "ZEDQ");

    // PCBoard 12: the first blank ends the first name.
    SetUp();
    std::string record(128, ' ');
    record.replace(14, 14, std::string("EVIL\r\n9 ZED\x1aQ", 14));
    record[10] = '2';
    ASSERT_EQ(startOn("PCBOARD.SYS", record, "BBSTYPE PCB12"), -1);
    EXPECT_EQ(doorState.userFirstName, "EVIL9");
    EXPECT_EQ(doorState.userLastName, "ZEDQ");

    SetUp();
    ASSERT_EQ(startOn("door32.sys", fixture("outside/door32-escape.sys")), -1);
    EXPECT_EQ(player(), "]0;PWN[2J[1;31MEVIL TWIN");

    SetUp();
    ASSERT_EQ(startOn("door32.sys", fixture("outside/door32-utf8.sys")), -1);
    EXPECT_EQ(player(), "J\x94RG M\x81LLER");

    // The control file's names and the local prompt's too.
    SetUp();
    fakeType("J\xc3\xb6rg\x1b[2J\r\x1a\x7f" "Doe\r");
    ASSERT_EQ(start("BBSTYPE DOOR32\r\nSYSOPFIRST P\xc3\xa9" "ter\r\nBBSNAME \x1b]0;x", {"/L"}), -1);
    EXPECT_EQ(doorState.sysopFirstName, "P\x82TER");
    EXPECT_EQ(doorState.bbsName, "]0;X");
    EXPECT_EQ(player(), "J\x94RG[2J DOE");
}

}  // namespace
