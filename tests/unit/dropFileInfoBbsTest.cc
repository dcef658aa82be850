/*
 * Runs a nine-line caller file through doorReadInfoBbs and checks the caller and connection fields
 * it leaves in doorState. Tests replace lines of the sample file by number or write a shorter
 * file, and the loops call SetUp before each read to start from a fresh state.
 */
#include "dropFileFixture.h"

namespace {

using DropFileInfoBbs = DropFileTestOf<infoBbsReader>;

TEST_F(DropFileInfoBbs, ReadsCallerAndConnection) {
    ASSERT_EQ(readRemoteCaller(), -1);
    EXPECT_EQ(screenRowTrimmed(1), "Opening file \"info.bbs\"");
    EXPECT_EQ(callerRead(), (CallerRead{"John", "Smith Jr", 30, 45, 3, true, false, 2, 9600}));
}

TEST_F(DropFileInfoBbs, LocalIgnoresCaseButColourMustBeUpperCase) {
    for (auto [text, local] : {std::pair<std::string, bool>{"true", true}, {"True", true}, {"FALSE", false},
                               {"", false}}) {
        SetUp();
        ASSERT_EQ(readWithLine(5, text), -1);
        EXPECT_EQ(doorState.localMode, local) << text;
    }
    for (auto [text, graphics] : {std::pair<std::string, int>{"TRUE", 3}, {"true", 1}, {"TRUE ", 1}, {"", 1}}) {
        SetUp();
        ASSERT_EQ(readWithLine(8, text), -1);
        EXPECT_EQ(doorState.graphicsLevel, graphics) << text;
        EXPECT_EQ(doorState.ansiLocal, graphics == 3) << text;
    }
}

TEST_F(DropFileInfoBbs, FiveLineFileHasNoTimeAndPlainText) {
    ASSERT_EQ(read("Cher\r\n2400\r\n1\r\n10\r\nTRUE\r\n"), -1);
    EXPECT_EQ(callerRead(), (CallerRead{"Cher", "", 10, 0, 1, false, true, 1, 2400}));
}

TEST_F(DropFileInfoBbs, NumbersTakeTheirLowBitsAndTextIsZero) {
    std::vector<std::string> lines = reader.lines;
    lines[2 - 1] = "9600 baud";
    // The port keeps its low eight bits: 258 - 256 = 2. The minutes do not wrap: -5 becomes 0.
    lines[3 - 1] = "258";
    lines[7 - 1] = "-5";
    ASSERT_EQ(readLines(lines), -1);
    EXPECT_EQ(doorState.baudRate, 0);
    EXPECT_EQ(doorState.comPort, 2);
    EXPECT_EQ(doorState.timeLimitMinutes, 0);
}

}  // namespace
