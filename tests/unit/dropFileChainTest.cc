/*
 * Checks what the CHAIN.TXT reader leaves in the global doorState. Each test feeds it the
 * fixture's remote caller file, that file with one line replaced, or contents of its own, and
 * expects -1, meaning the reader returned instead of ending the program. Since doorState outlives
 * a read, the loops call SetUp again before each one, so no case passes on values left by the case
 * before.
 */
#include "dropFileFixture.h"

namespace {

class DropFileChain : public DropFileTestOf<chainReader> {
protected:
    void SetUp() override {
        DropFileTestOf::SetUp();
        // Names are already in place, so a test can tell a name the reader replaced or emptied
        // from one it never touched.
        doorState.sysopFirstName = "ORVEL";
        doorState.sysopLastName = "VARNE";
        doorState.bbsName = "The Not-Yet-Named bbs";
    }
};

TEST_F(DropFileChain, ReadsCallerConnectionAndTheBbsOwnNames) {
    ASSERT_EQ(readRemoteCaller(), -1);
    const DoorState& d = doorState;
    EXPECT_EQ(screenRowTrimmed(1), "Opening file \"Chain.txt\"");
    EXPECT_EQ(callerRead(), (CallerRead{"John", "Smith Jr", 50, 90, 3, true, false, 2, 2400}));
    // The blanks around the bbs name stay, unlike a blank in a person's name, which splits it.
    EXPECT_EQ(d.bbsName, "  The Clay Pit ");
    EXPECT_EQ(d.sysopFirstName, "Pat");
    EXPECT_EQ(d.sysopLastName, "Doe");
}

TEST_F(DropFileChain, GraphicsAndLocalModeTakeOnlyAnExactZero) {
    struct Case {
        std::string text;
        int graphics;
        bool zero;
    } cases[] = {{"0", 1, true}, {"1", 3, false}, {"", 3, false}, {" 0", 3, false}, {"00", 3, false}};
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(readWithLine(14, c.text), -1);
        EXPECT_EQ(doorState.graphicsLevel, c.graphics) << c.text;
        EXPECT_EQ(doorState.ansiLocal, !c.zero) << c.text;
        SetUp();
        ASSERT_EQ(readWithLine(15, c.text), -1);
        EXPECT_EQ(doorState.localMode, c.zero) << c.text;
    }
}

TEST_F(DropFileChain, TimeLeftTakesTheWholeSecondsRoundedDownToMinutes) {
    // The fraction never rounds up: 3599.99 stays at 59 minutes. 5999940 seconds are 99999
    // minutes, held to 32767, while 1965960 give 32766, just under the limit.
    struct Case {
        std::string text;
        int minutes;
    } cases[] = {
        {"5400.00", 90}, {"1230.00", 20}, {"1229.99", 20}, {"2700", 45},  {"2700.5", 45},
        {"  2700.00", 45}, {"-90.00", 0},  {"", 0},          {"abc", 0},   {".50", 0},
        // WWIV's 59 minutes and 57 seconds, Synchronet's 239 minutes and 45.
        {"3597.00", 59}, {"3596.00", 59}, {"3599.99", 59}, {"3600.00", 60}, {"14385", 239},
        // Seconds past 16 bits, and past 32: the most minutes, not their low bits.
        {"5999940.00", 32767}, {"99999999999.00", 32767}, {"1965960", 32766},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(readWithLine(16, c.text), -1);
        EXPECT_EQ(doorState.timeLimitMinutes, c.minutes) << c.text;
    }
}

TEST_F(DropFileChain, NamesSplitAtTheFirstBlankAndAreCut) {
    // Only the first blank splits, so a leading one leaves the first name empty and the rest
    // whole. Each part is then cut to 30.
    struct Case {
        std::string text, first, last;
    } cases[] = {
        {"Cher", "Cher", ""},
        {" John Smith", "", "John Smith"},
        {std::string(40, 'a') + " " + std::string(40, 'b'), std::string(30, 'a'), std::string(30, 'b')},
        // The line is cut to 255 characters before it is split.
        {std::string(260, 'a') + " Smith", std::string(30, 'a'), ""},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(readWithLine(2, c.text), -1);
        EXPECT_EQ(doorState.userFirstName, c.first) << c.text;
        EXPECT_EQ(doorState.userLastName, c.last) << c.text;
        SetUp();
        ASSERT_EQ(readWithLine(23, c.text), -1);
        EXPECT_EQ(doorState.sysopFirstName, c.first) << c.text;
        EXPECT_EQ(doorState.sysopLastName, c.last) << c.text;
    }
}

TEST_F(DropFileChain, BbsNameIsCutTo70) {
    ASSERT_EQ(readWithLine(22, std::string(100, 'B')), -1);
    EXPECT_EQ(doorState.bbsName, std::string(70, 'B'));
}

TEST_F(DropFileChain, ShortFileEmptiesTheBbsNames) {
    // Lines past the end read as empty: the port goes from the fixture's 1 to 0, and graphics is 3
    // because only "0" gives 1.
    ASSERT_EQ(read("unused\r\nJohn Smith\r\n"), -1);
    const DoorState& d = doorState;
    EXPECT_EQ(d.userFirstName, "John");
    EXPECT_EQ(d.bbsName, "");
    EXPECT_EQ(d.sysopFirstName, "");
    EXPECT_EQ(d.sysopLastName, "");
    EXPECT_EQ(d.comPort, 0);
    EXPECT_EQ(d.baudRate, 0);
    EXPECT_EQ(d.graphicsLevel, 3);
    EXPECT_FALSE(d.localMode);
}

TEST_F(DropFileChain, ControlBytesAreLeftOutAndCtrlZEndsTheFile) {
    std::vector<std::string> lines = reader.lines;
    // The length is given because the text holds a zero byte, which would otherwise end it.
    lines[2 - 1] = std::string("J\0\xFFn Sm\x01th", 10);
    lines[20 - 1] = std::string("24\x1A", 3) + "00";
    ASSERT_EQ(readLines(lines), -1);
    EXPECT_EQ(doorState.userFirstName, "J\xFFn");
    EXPECT_EQ(doorState.userLastName, "Smth");
    EXPECT_EQ(doorState.baudRate, 24);
    EXPECT_EQ(doorState.comPort, 0);
    EXPECT_EQ(doorState.sysopFirstName, "");
}

}  // namespace
