/*
 * Builds drop files of each BBS type in memory, has dropFileParse read them and checks the
 * DropRecord or the DropFault that comes back. Text files are made by dosFile, which lists every
 * line, or by linesWith, which fills the lines that do not matter; the PCBOARD.SYS record is
 * patched by byte offset. The parsed helper expects success, so tests of a fault call
 * dropFileParse themselves. The caller helper flattens a record into one string, which lets a
 * single table compare all the formats.
 */
#include "codec/dropFile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// The lines joined as a DOS text file writes them.
static std::string dosFile(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A file of count lines that read "x" but for the given ones.
static std::string linesWith(int count, std::initializer_list<std::pair<int, std::string>> given) {
    std::string text;
    // Numbers count from 1, like the line numbers in DropNodeLine. A number given twice takes its
    // last value.
    for (int n = 1; n <= count; ++n) {
        std::string line = "x";
        for (const auto& [number, value] : given) {
            if (number == n) line = value;
        }
        text += line + "\r\n";
    }
    return text;
}

static DropRecord parsed(uint8_t type, const std::string& bytes, DropOptions options = {}) {
    DropRecord record;
    DropFault fault;
    // A failed parse is reported with its reason, and the test goes on with the record as the
    // parse left it.
    EXPECT_TRUE(dropFileParse(type, bytes, options, record, fault)) << fault.reason;
    return record;
}

// What a record says of the caller, as one line a failure shows whole.
static std::string caller(const DropRecord& r) {
    // A field the file does not give shows as "-", which keeps it apart from a 0 that was read:
    // DOOR32.SYS gives no port, while a local DOOR.SYS gives port 0.
    auto number = [](const auto& field) { return field ? std::to_string(*field) : std::string("-"); };
    return r.userFirstName + "/" + r.userLastName + " port " + number(r.comPort) + " rate " + number(r.baudRate) +
           " local " + number(r.localMode) + " graphics " + number(r.graphicsLevel) + " access " +
           number(r.accessLevel) + " minutes " + number(r.timeLimitMinutes);
}

TEST(DropFile, EachFileGivesItsCaller) {
    struct Case {
        const char* what;
        uint8_t type;
        std::string bytes;
        // The two flags are, in order, real names in place of the alias and COLOR1, as the cases
        // that set them show.
        DropOptions options;
        std::string expected;
    };
    // The record is 128 bytes at fixed offsets counted from 0, and starts as blanks. Each replace
    // puts in as many bytes as it takes out, since a different length would shift all the fields
    // behind it.
    std::string pcboard14(128, ' ');
    pcboard14.replace(11, 1, "Y");
    pcboard14.replace(18, 5, "9600 ");
    pcboard14.replace(25, 15, "JOHN           ");
    pcboard14.replace(84, 25, "JOHN SMITH               ");
    // This byte is a raw number, not digits: 45 comes out as 45 minutes. The next one is cleared
    // because the blank it held would be the value 32.
    pcboard14[109] = 45;
    pcboard14[110] = 0;
    pcboard14.replace(125, 1, "2");
    // Session times given in seconds are cut to whole minutes: 5459 / 60 and 5429.99 / 60 both
    // give 90. DOOR32.SYS takes the alias, here with an empty last name, and falls back to the
    // real name when the alias line is blank. DORINFO's graphics value 1 gives level 2, or 3 with
    // COLOR1. Names come out in capitals from DOOR32.SYS, DOOR.SYS and DORINFO, but keep their
    // case from CHAIN.TXT, CALLINFO.BBS and INFO.BBS.
    const Case cases[] = {
        {"DOOR32.SYS telnet", bbsTypeDoor32,
         dosFile({"2", "7", "115200", "Mystic 1.12", "1", "Jane Doe", "jd", "20", "45", "1", "3"}), {},
         "JD/ port - rate 115200 local - graphics 3 access 20 minutes 45"},
        {"DOOR32.SYS REALNAMES", bbsTypeDoor32,
         dosFile({"2", "7", "115200", "Mystic", "1", "Jane Doe", "jd", "20", "45", "0", "3"}), {true, false},
         "JANE/DOE port - rate 115200 local - graphics 1 access 20 minutes 45"},
        {"DOOR32.SYS by WWIV gives seconds", bbsTypeDoor32,
         dosFile({"2", "7", "0", "WWIV 5.9.0", "1", "Jane Doe", "", "20", "5459", "1", "3"}), {},
         "JANE/DOE port - rate 0 local - graphics 3 access 20 minutes 90"},
        {"DOOR.SYS", bbsTypeDoorSys,
         linesWith(36, {{1, "COM2:"}, {2, "2400"}, {4, "3"}, {10, "Jane Doe"}, {15, "30"}, {19, "60"}, {20, "GR"},
                        {36, "Jane"}}),
         {}, "JANE/DOE port 2 rate 2400 local 0 graphics 3 access 30 minutes 60"},
        {"DOOR.SYS local", bbsTypeDoorSys, linesWith(36, {{1, "COM0:"}, {2, "2400"}, {10, "A B"}, {36, ""}}), {},
         "A/B port 0 rate 2400 local 1 graphics 1 access 0 minutes 0"},
        {"DORINFO", bbsTypeDorinfo,
         dosFile({"BBS", "SYS", "OP", "COM2", "2400 BAUD,N,8,1", "0", "Jane", "Doe", "X", "1", "9", "30"}), {},
         "JANE/DOE port 2 rate 2400 local 0 graphics 2 access 9 minutes 30"},
        {"DORINFO COLOR1 and a whole name", bbsTypeDorinfo,
         dosFile({"BBS", "SYS", "OP", "COM1", "57600", "0", "Jane Doe", "", "X", "1", "9", "30"}), {false, true},
         "JANE/DOE port 1 rate 57600 local 0 graphics 3 access 9 minutes 30"},
        {"DORINFO local", bbsTypeDorinfo, dosFile({"B", "S", "O", "COM0", "LOCAL", "0", "J", "D", "X", "0", "1", "5"}),
         {}, "J/D port 0 rate 0 local 1 graphics 1 access 1 minutes 5"},
        {"CHAIN.TXT", bbsTypeWwiv,
         linesWith(23, {{2, "Jane Doe"}, {11, "50"}, {14, "1"}, {15, "1"}, {16, "5429.99"}, {20, "2400"}, {21, "2"}}),
         {}, "Jane/Doe port 2 rate 2400 local 0 graphics 3 access 50 minutes 90"},
        {"CALLINFO.BBS", bbsTypeWildcat,
         linesWith(31, {{1, "Jane Doe"}, {4, "20"}, {5, "60"}, {6, "COLOR"}, {28, "REMOTE"}, {29, "COM2"},
                        {31, "2400"}}),
         {}, "Jane/Doe port 2 rate 2400 local 0 graphics 3 access 20 minutes 60"},
        {"INFO.BBS", bbsTypePhoenix, dosFile({"Jane Doe", "9600", "2", "30", "FALSE", "x", "45", "true", "x"}), {},
         "Jane/Doe port 2 rate 9600 local 0 graphics 1 access 30 minutes 45"},
        {"PCBOARD.SYS of PCBoard 14", bbsTypePcboard14, pcboard14, {},
         "JOHN/SMITH port 2 rate 9600 local 0 graphics 3 access 50 minutes 45"},
    };
    for (const Case& c : cases) EXPECT_EQ(caller(parsed(c.type, c.bytes, c.options)), c.expected) << c.what;
}

TEST(DropFile, NamesAreCleanedAndCut) {
    // The escape byte is dropped and the two UTF-8 bytes of the o umlaut become the one PC byte
    // 0x94. The cut to dropNameWidth is tried on a last name of 40 letters.
    DropRecord r = parsed(bbsTypePhoenix, dosFile({"J\x1b[2J\xc3\xb6rg " + std::string(40, 'L')}));
    EXPECT_EQ(r.userFirstName, "J[2J\x94rg");
    EXPECT_EQ(r.userLastName, std::string(dropNameWidth, 'L'));
    DropRecord chain = parsed(bbsTypeWwiv, linesWith(23, {{22, std::string(90, 'B')}, {23, "Pat Doe"}}));
    EXPECT_EQ(*chain.bbsName, std::string(dropBbsNameWidth, 'B'));
    EXPECT_EQ(*chain.sysopFirstName + "/" + *chain.sysopLastName, "Pat/Doe");
}

TEST(DropFile, NodeLinesSayWhatTheyName) {
    struct {
        uint8_t type;
        std::string bytes;
        int lineNumber;
        uint16_t node;
        // Tells an empty node line from one with an unusable number, as both give node 0: three
        // spaces are blank, while 70000, past the 65535 a uint16_t holds, is not. A type without a
        // node line gives line number 0.
        bool blank;
    } cases[] = {
        {bbsTypeDoor32, linesWith(11, {{11, " 7 "}}), 11, 7, false},
        {bbsTypeDoor32, linesWith(11, {{11, "   "}}), 11, 0, true},
        {bbsTypeDoor32, linesWith(11, {{11, "70000"}}), 11, 0, false},
        {bbsTypeDoorSys, linesWith(36, {{4, "0"}}), 4, 0, false},
        {bbsTypeDoorSys, linesWith(36, {{4, "65535"}}), 4, 65535, false},
        {bbsTypeWwiv, linesWith(23, {}), 0, 0, false},
    };
    for (const auto& c : cases) {
        DropNodeLine line = parsed(c.type, c.bytes).nodeLine;
        EXPECT_EQ(line.lineNumber, c.lineNumber) << c.bytes;
        EXPECT_EQ(line.node, c.node) << c.bytes;
        EXPECT_EQ(line.blank, c.blank) << c.bytes;
    }
}

TEST(DropFile, Door32NamesItsConnection) {
    // The handle line is empty, so the handle reads as 0 while handleText keeps the empty text;
    // the raw texts let a caller tell this from a written "0". The software name keeps its leading
    // space.
    DropRecord r = parsed(bbsTypeDoor32, dosFile({"2", "", "0", " Synchronet", "1", "A B", "", "1", "1", "1", "1"}));
    EXPECT_TRUE(r.door32.given);
    EXPECT_EQ(r.door32.commType, 2);
    EXPECT_EQ(r.door32.handle, 0);
    EXPECT_EQ(r.door32.commText, "2");
    EXPECT_EQ(r.door32.handleText, "");
    EXPECT_EQ(r.door32.software, " Synchronet");
    EXPECT_FALSE(parsed(bbsTypeDoorSys, linesWith(36, {})).door32.given);
}

TEST(DropFile, APcboardSysTooShortIsAFault) {
    for (uint8_t type : {bbsTypePcboard12, bbsTypePcboard14}) {
        DropRecord record;
        DropFault fault;
        // One byte short of the fixed record, the nearest length that must be refused.
        EXPECT_FALSE(dropFileParse(type, std::string(127, ' '), {}, record, fault));
        EXPECT_EQ(fault.reason, "too short, 127 bytes of 128");
        EXPECT_EQ(fault.shown, "\a\a\aPCBOARD.SYS is too short (127 bytes)\a\a\a");
    }
    // An empty text file is a caller of no name, no fault.
    DropRecord record;
    DropFault fault;
    // Missing lines read as empty ones, so the port is 0 and the caller counts as local.
    EXPECT_TRUE(dropFileParse(bbsTypeDoorSys, "", {}, record, fault));
    EXPECT_EQ(caller(record), "/ port 0 rate 0 local 1 graphics 1 access 0 minutes 0");
}
