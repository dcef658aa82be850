/*
 * Builds 128-byte PCBoard 12 and 14 records byte by byte, hands them to the two drop-file readers
 * and checks the caller details, screen rows and exit codes that come out. A test changes a field
 * or two of a default caller, record12 or record14 lays the bytes at their offsets, and read12 or
 * read14 runs the reader, giving -1 when the door goes on and an exit code when it ends. Results
 * land in the shared doorState, so a test with several cases calls SetUp again between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "door/startup/doorDropFile.h"
#include "door/state/doorExitCodes.h"
#include "dropFileFixture.h"

namespace {

// A number in Microsoft Binary Format single precision: 23-bit mantissa in
// bytes 0, 1 and the low bits of byte 2, sign in bit 7 of byte 2, exponent
// biased by 129 in byte 3.
std::string mbf(double value) {
    std::string bytes(4, '\0');
    // An exponent byte of 0 means the number 0. Zero has no leading 1 bit to drop, so the
    // arithmetic below would give it a mantissa of -1 and an exponent byte of 128.
    if (value == 0) return bytes;
    int exponent = 0;
    double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
    // Doubling moves the fraction to [1, 2), and taking off 1 drops the leading bit that the
    // format leaves out. For 3600, frexp gives 0.87890625 and exponent 12, and 0.7578125 * 2^23 is
    // 0x610000.
    auto mantissa = static_cast<uint32_t>(std::lround((fraction * 2 - 1) * 8388608.0));
    bytes[0] = static_cast<char>(mantissa & 0xFF);
    bytes[1] = static_cast<char>((mantissa >> 8) & 0xFF);
    bytes[2] = static_cast<char>(((mantissa >> 16) & 0x7F) | (value < 0 ? 0x80 : 0));
    // frexp's exponent is one above that of the 1.m form, so the bias of 129 becomes 128: for
    // 3600, 12 + 128 is 0x8C.
    bytes[3] = static_cast<char>(exponent + 128);
    return bytes;
}

// Overwrites in place: the record keeps its length as long as the bytes end within it.
void put(std::string& record, size_t offset, const std::string& bytes) { record.replace(offset, bytes.size(), bytes); }

// The text must fit the width, as the unsigned subtraction would otherwise wrap to a huge count.
std::string padded(const std::string& text, size_t width, char pad = ' ') {
    return text + std::string(width - text.size(), pad);
}

struct Pcboard12 {
    char speed = '2';
    std::string name = "JOHN SMITH";
    char graphics = '1';
    double firstClock = 36000, allowed = 3600, secondClock = 36900;
};

// A PCBoard 12 record; the bytes outside the fields read are 'x', so that a
// field read too wide shows.
std::string record12(const Pcboard12& f) {
    std::string r(128, 'x');
    r[10] = f.speed;
    put(r, 14, padded(f.name, 25));
    r[57] = f.graphics;
    put(r, 72, mbf(f.firstClock));
    put(r, 76, mbf(f.allowed));
    put(r, 80, mbf(f.secondClock));
    return r;
}

// The speed goes into the record unpadded, so it must be five characters long; a shorter one would
// leave filler in the field.
struct Pcboard14 {
    char graphics = 'Y';
    std::string speed = "2400 ";
    std::string first = "JOHN";
    std::string full = "JOHN SMITH";
    int minutes = 45;
    char port = '1';
};

std::string record14(const Pcboard14& f) {
    std::string r(128, 'x');
    r[11] = f.graphics;
    put(r, 18, f.speed);
    put(r, 25, padded(f.first, 15));
    put(r, 84, padded(f.full, 25));
    r[109] = static_cast<char>(f.minutes & 0xFF);
    r[110] = static_cast<char>((f.minutes >> 8) & 0xFF);
    r[125] = f.port;
    return r;
}

// The two records' readers; neither reads lines, each its own record.
const DropFileReader pcboard12{"Pcboard12", "PCBOARD.SYS", bbsTypePcboard12, doorPcboard12FileName, "PCBOARD.SYS", {}};
const DropFileReader pcboard14{"Pcboard14", "pcboard.sys", bbsTypePcboard14, doorPcboard14FileName, "PCBoard.Sys", {}};

class DropFilePcboard : public DropFileTest {
protected:
    DropFilePcboard() : DropFileTest(pcboard12) {}
    // Also called by hand between cases. The port is set after the base class has done its part,
    // so that it stands when the reader starts.
    void SetUp() override {
        DropFileTest::SetUp();
        doorState.comPort = 2;  // as "FORCECOM 2" in the control file leaves it
    }
    int read12(const std::string& contents) { return dropFileRead(pcboard12, contents); }
    int read14(const std::string& contents) { return dropFileRead(pcboard14, contents); }
};

TEST_F(DropFilePcboard, Pcboard12ReadsTheCallerAndKeepsTheControlFilePort) {
    ASSERT_EQ(read12(record12({})), -1);
    // 45 minutes: (3600 - (36900 - 36000)) / 60
    EXPECT_EQ(callerRead(), (CallerRead{"JOHN", "SMITH", 0, 45, 3, false, false, 2, 2400}));
    // A good Pcboard12 record leaves the screen empty, while Pcboard14 shows three rows.
    EXPECT_EQ(screenRowTrimmed(1), "");
}

// Bytes written out by hand check the reader without mbf, which could share a mistake with it.
TEST_F(DropFilePcboard, Pcboard12DecodesHandWrittenMbfBytes) {
    std::string r = record12({});
    // The length is given because the bytes begin with a NUL, where a plain C string would end.
    // 36000 is 1.0986328125 * 2^15: exponent byte 15 + 129 = 0x90, mantissa 0x0CA000 with its low
    // byte first.
    put(r, 72, std::string("\x00\xA0\x0C\x90", 4));  // 36000.0
    put(r, 76, std::string("\x00\x00\x61\x8C", 4));  // 3600.0
    put(r, 80, std::string("\x00\x24\x10\x90", 4));  // 36900.0
    ASSERT_EQ(read12(r), -1);
    EXPECT_EQ(doorState.timeLimitMinutes, 45);
}

TEST_F(DropFilePcboard, Pcboard12SpeedCodes) {
    // Only the capital L makes the caller local; the small one and the unlisted digit 3 are taken
    // as 300 baud from a remote caller.
    struct Case {
        char code;
        uint16_t baud;
        bool local;
    } cases[] = {{'1', 1200, false}, {'2', 2400, false}, {'4', 4800, false}, {'9', 9600, false},
                 {'L', 300, true},   {'3', 300, false},  {'l', 300, false}};
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(read12(record12({.speed = c.code})), -1);
        EXPECT_EQ(doorState.baudRate, c.baud) << c.code;
        EXPECT_EQ(doorState.localMode, c.local) << c.code;
    }
}

TEST_F(DropFilePcboard, Pcboard12SplitsTheNameAtTheFirstBlankOrNul) {
    struct Case {
        std::string field, first, last;
    } cases[] = {
        {"john smith", "JOHN", "SMITH"},
        {"MARY VAN DYKE", "MARY", "VANDYKE"},
        {"CHER", "CHER", ""},
        {std::string("JOHN\0SMITH", 10), "JOHN", "SMITH"},
        {" JOHN SMITH", "", "JOHNSMITH"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY", ""},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string r = record12({});
        // Padded with NULs instead of blanks, which must not end up in the last name. Later blanks
        // are dropped too, so VAN DYKE becomes VANDYKE, and a leading blank leaves the first name
        // empty.
        put(r, 14, padded(c.field, 25, '\0'));
        ASSERT_EQ(read12(r), -1);
        EXPECT_EQ(doorState.userFirstName, c.first) << c.field;
        EXPECT_EQ(doorState.userLastName, c.last) << c.field;
    }
}

TEST_F(DropFilePcboard, Pcboard12GraphicsCharacter) {
    // The first element names std::pair because the type of the list cannot be deduced from bare
    // braces.
    for (auto [ch, level] : {std::pair{'0', 1}, {'1', 3}, {'N', 3}}) {
        SetUp();
        ASSERT_EQ(read12(record12({.graphics = ch})), -1);
        EXPECT_EQ(doorState.graphicsLevel, level) << ch;
    }
}

TEST_F(DropFilePcboard, Pcboard12MinutesLeft) {
    // The minutes are (allowed - (secondClock - firstClock)) / 60, rounded and held to 0..255. In
    // the first case 3600 - (0 + 900) = 2700 seconds give 45; with the sign lost it would be 75.
    struct Case {
        double firstClock, allowed, secondClock;
        int minutes;
    } cases[] = {
        {-900, 3600, 0, 45},      // the sign bit counts
        {0, 20000, 0, 255},       // 333 minutes, held at 255
        {100, 3630, 100.6, 61},   // clocks cut to whole seconds: 60.5 rounds up
        {0, 3629.9, 0, 60},       // 3629 s is 60.48 minutes
        {36000, 600, 36900, 0},   // past the allowance: no minutes left
        {0, 0, 0, 0},             // exponent 0 is the number 0
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(read12(record12({.firstClock = c.firstClock, .allowed = c.allowed, .secondClock = c.secondClock})),
                  -1);
        EXPECT_EQ(doorState.timeLimitMinutes, c.minutes) << c.firstClock << " " << c.allowed << " " << c.secondClock;
    }
}

TEST_F(DropFilePcboard, Pcboard12HugeClockValuesStayInRange) {
    std::string r = record12({});
    // The third byte differs from the largest number's in its top bit alone, the sign. The time
    // left comes to about -1.7e38 seconds, far outside an integer, and must end as 0 minutes.
    put(r, 72, std::string("\xFF\xFF\xFF\xFF", 4));  // the most negative value there is
    put(r, 76, std::string("\xFF\xFF\x7F\xFF", 4));  // the largest
    put(r, 80, std::string("\xFF\xFF\x7F\xFF", 4));
    ASSERT_EQ(read12(r), -1);
    EXPECT_EQ(doorState.timeLimitMinutes, 0);
}

TEST_F(DropFilePcboard, MissingFileEndsWithItsMessage) {
    EXPECT_EQ(dropFileRun(pcboard12), exitDropMissing);
    EXPECT_EQ(screenRowTrimmed(1), "Can't read system file PCBOARD.SYS");
    EXPECT_EQ(localScreen.bellCount, 6u);

    // Clears the screen and the six bells counted so far, since the second reader must ring none.
    SetUp();
    EXPECT_EQ(dropFileRun(pcboard14), exitDropMissing);
    EXPECT_EQ(screenRowTrimmed(1), "...Unable to open PCBoard.Sys file...");
    EXPECT_EQ(localScreen.bellCount, 0u);
}

TEST_F(DropFilePcboard, ShortOrUnreadableRecordEndsWithTheReadErrorCode) {
    // One byte short of a whole record.
    EXPECT_EQ(read12(record12({}).substr(0, 127)), 100);
    EXPECT_EQ(screenRowTrimmed(1), "PCBOARD.SYS is too short (127 bytes)");
    EXPECT_EQ(localScreen.bellCount, 6u);

    SetUp();
    EXPECT_EQ(read14(""), 100);
    EXPECT_EQ(screenRowTrimmed(1), "PCBOARD.SYS is too short (0 bytes)");

    SetUp();
    // The record is complete this time, but the read itself fails, which has its own message.
    fake.failNextRead = 100;
    EXPECT_EQ(read14(record14({})), 100);
    EXPECT_EQ(screenRowTrimmed(1), "PCBOARD.SYS cannot be read (error 100)");
}

TEST_F(DropFilePcboard, Pcboard14ReadsTheCallerAndShowsPortSpeedAndTime) {
    // Bytes after the first 128 are ignored. The port now comes from the record, so the 2 from
    // SetUp gives way to 1.
    ASSERT_EQ(read14(record14({}) + "trailing bytes beyond the record"), -1);
    EXPECT_EQ(callerRead(), (CallerRead{"JOHN", "SMITH", 50, 45, 3, false, false, 1, 2400}));
    EXPECT_EQ(screenRowTrimmed(1), "      Port:1 - 1");
    EXPECT_EQ(screenRowTrimmed(2), "      Baud:2400 - 2400 Err:0");
    EXPECT_EQ(screenRowTrimmed(3), "  Time Left:45");
}

TEST_F(DropFilePcboard, Pcboard14SpeedField) {
    // The Baud row shows the field's first four characters, the number made of them and, counted
    // from 1, the character that spoilt it: 1 for the L of Local, 4 for the blank after 300. A
    // spoilt number gives baud 0 and a local caller; port 0 or a port that is no digit also makes
    // the caller local but keeps the speed.
    struct Case {
        std::string speed;
        char port;
        uint16_t baud;
        uint8_t comPort;
        bool local;
        std::string baudLine;
    } cases[] = {
        {"2400 ", '2', 2400, 2, false, "      Baud:2400 - 2400 Err:0"},
        {"19200", '1', 19200, 1, false, "      Baud:1920 - 19200 Err:0"},
        {"Local", '1', 0, 0, true, "      Baud:Loca - 0 Err:1"},
        {"300  ", '1', 0, 0, true, "      Baud:300  - 0 Err:4"},
        {" 240 ", '1', 2400, 1, false, "      Baud: 240 - 240 Err:0"},
        {"0120 ", '1', 1200, 1, false, "      Baud:0120 - 120 Err:0"},
        {"9600 ", '0', 9600, 0, true, "      Baud:9600 - 9600 Err:0"},
        {"9600 ", 'x', 9600, 0, true, "      Baud:9600 - 9600 Err:0"},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(read14(record14({.speed = c.speed, .port = c.port})), -1);
        EXPECT_EQ(doorState.baudRate, c.baud) << c.speed;
        EXPECT_EQ(doorState.comPort, c.comPort) << c.speed;
        EXPECT_EQ(doorState.localMode, c.local) << c.speed;
        // to_string is needed because comPort is a uint8_t, which would be appended as a
        // character.
        EXPECT_EQ(screenRowTrimmed(1), std::string("      Port:") + c.port + " - " + std::to_string(c.comPort)) << c.speed;
        EXPECT_EQ(screenRowTrimmed(2), c.baudLine);
    }
}

TEST_F(DropFilePcboard, Pcboard14GraphicsCharacter) {
    for (auto [ch, level] : {std::pair{'Y', 3}, {'N', 1}, {'7', 1}, {'y', 1}, {' ', 1}}) {
        SetUp();
        ASSERT_EQ(read14(record14({.graphics = ch})), -1);
        EXPECT_EQ(doorState.graphicsLevel, level) << ch;
    }
}

TEST_F(DropFilePcboard, Pcboard14NamesAreTrimmedButKeepOneCharacter) {
    // The first name comes from its own field, the last name from what follows the first blank of
    // the full name, inner blanks kept. A full name without a blank counts whole as the last name,
    // and a field of blanks shrinks to a single one.
    struct Case {
        std::string first, full, wantFirst, wantLast;
    } cases[] = {
        {"  john", "john van dyke", "JOHN", "VAN DYKE"},
        {std::string("\0ANN", 4), padded("CHER", 25, '\0'), "ANN", "CHER"},  // no blank at all
        {"", "", " ", " "},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(read14(record14({.first = c.first, .full = c.full})), -1);
        EXPECT_EQ(doorState.userFirstName, c.wantFirst) << c.full;
        EXPECT_EQ(doorState.userLastName, c.wantLast) << c.full;
    }
}

TEST_F(DropFilePcboard, Pcboard14MinutesAreLittleEndianAndShownUnsigned) {
    // 300 is stored as 0x2C, 0x01; read the other way round it would be 11265.
    ASSERT_EQ(read14(record14({.minutes = 300})), -1);
    EXPECT_EQ(doorState.timeLimitMinutes, 300);
    EXPECT_EQ(screenRowTrimmed(3), "  Time Left:300");

    SetUp();
    // The field is unsigned: 65531 minutes, as many as the door gives.
    ASSERT_EQ(read14(record14({.minutes = -5})), -1);
    // The stored limit is capped, but the row below shows the number as it stood in the record.
    EXPECT_EQ(doorState.timeLimitMinutes, 32767);
    EXPECT_EQ(screenRowTrimmed(3), "  Time Left:65531");
}

}  // namespace
