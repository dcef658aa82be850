/*
 * Runs a 31-line caller file through doorReadCallinfo on the platform fake and checks what the
 * reader leaves in doorState. A test sends the sample file unchanged, swaps one of its lines by
 * number, or writes a shorter file of its own. The -1 asserted after a read means that the reader
 * returned instead of ending the program.
 */
#include "dropFileFixture.h"

namespace {

using DropFileCallinfo = DropFileTestOf<callinfoReader>;

TEST_F(DropFileCallinfo, ReadsCallerAndConnection) {
    ASSERT_EQ(readRemoteCaller(), -1);
    EXPECT_EQ(screenRowTrimmed(1), "Opening file \"Callinfo.bbs\"");
    EXPECT_EQ(callerRead(), (CallerRead{"John", "Smith Jr", 20, 60, 3, true, false, 2, 2400}));
}

TEST_F(DropFileCallinfo, ColourAndRemoteAreRecognisedInAnyCase) {
    for (auto [text, graphics] : {std::pair<std::string, int>{"color", 3}, {"Color", 3}, {"MONO", 1}, {"", 1},
                                  {"COLOR ", 1}}) {
        SetUp();
        ASSERT_EQ(readWithLine(6, text), -1);
        EXPECT_EQ(doorState.graphicsLevel, graphics) << text;
        EXPECT_EQ(doorState.ansiLocal, graphics == 3) << text;
    }
    for (auto [text, local] : {std::pair<std::string, bool>{"remote", false}, {"LOCAL", true}, {"", true}}) {
        SetUp();
        ASSERT_EQ(readWithLine(28, text), -1);
        EXPECT_EQ(doorState.localMode, local) << text;
    }
}

// SetUp leaves comPort at 1, so an expected 0 proves that the reader stored it. "COM3:" gives 3
// from its fourth character, while "C2" is too short and is no number.
TEST_F(DropFileCallinfo, PortIsTheFourthCharacterOrANumberAlone) {
    struct Case {
        std::string text;
        int port;
    } cases[] = {{"COM2", 2}, {"COM0", 0}, {"COMX", 0}, {"COM3:", 3}, {"1", 1},
                 {"4", 4},    {"COM", 0},  {"C2", 0},   {"", 0},      {" 1", 0}};
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(readWithLine(29, c.text), -1);
        EXPECT_EQ(doorState.comPort, c.port) << c.text;
    }
}

TEST_F(DropFileCallinfo, SpeedMustBeANumberAlone) {
    ASSERT_EQ(readWithLine(31, "2400 BPS"), -1);
    EXPECT_EQ(doorState.baudRate, 0);
}

TEST_F(DropFileCallinfo, ShortFileIsALocalPlainTextCaller) {
    ASSERT_EQ(read("John\r\nx\r\nx\r\n10\r\n"), -1);
    EXPECT_EQ(callerRead(), (CallerRead{"John", "", 10, 0, 1, false, true, 0, 0}));
}

TEST_F(DropFileCallinfo, NamePartsAreCutTo30) {
    ASSERT_EQ(readWithLine(1, std::string(300, 'a')), -1);
    EXPECT_EQ(doorState.userFirstName, std::string(30, 'a'));
    EXPECT_EQ(doorState.userLastName, "");
}

}  // namespace
