#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/doorInfoBbs.h"
#include "door/doorExitCodes.h"
#include "door/doorState.h"
#include "platform/dosText.h"
#include "platform/fake/fakePlatform.h"
#include "platform/screen.h"

namespace {

std::string row(int n) {
    std::string text = screenRowText(n);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// An INFO.BBS of a remote ANSI caller at 9600 on COM2.
std::vector<std::string> infoLines() {
    return {"John Smith Jr", "9600", "2", "30", "FALSE", "unused", "45", "TRUE", "unused"};
}

class DropFileInfoBbs : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        doorState = DoorState{};
        doorState.comPort = 1;
    }
    // The exit code when the program ended, -1 when the reader returned.
    int read(const std::string& contents) {
        fakeSetFile("INFO.BBS", contents);
        return run();
    }
    int readWithLine(int number, const std::string& text) {
        std::vector<std::string> lines = infoLines();
        lines[number - 1] = text;
        return read(dosTextJoin(lines));
    }
    int run() {
        try {
            doorReadInfoBbs(doorInfoBbsFileName);
        } catch (const FakeProgramExit& end) {
            return end.code;
        }
        return -1;
    }
};

TEST_F(DropFileInfoBbs, ReadsCallerAndConnection) {
    ASSERT_EQ(read(dosTextJoin(infoLines())), -1);
    const DoorState& d = doorState;
    EXPECT_EQ(row(1), "Opening file \"info.bbs\"");
    EXPECT_EQ(d.userFirstName, "John");
    EXPECT_EQ(d.userLastName, "Smith Jr");
    EXPECT_EQ(d.baudRate, 9600);
    EXPECT_EQ(d.comPort, 2);
    EXPECT_EQ(d.accessLevel, 30);
    EXPECT_FALSE(d.localMode);
    EXPECT_EQ(d.timeLimitMinutes, 45);
    EXPECT_EQ(d.graphicsLevel, 3);
    EXPECT_TRUE(d.ansiLocal);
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
    const DoorState& d = doorState;
    EXPECT_EQ(d.userFirstName, "Cher");
    EXPECT_EQ(d.userLastName, "");
    EXPECT_EQ(d.baudRate, 2400);
    EXPECT_EQ(d.comPort, 1);
    EXPECT_TRUE(d.localMode);
    EXPECT_EQ(d.timeLimitMinutes, 0);
    EXPECT_EQ(d.graphicsLevel, 1);
    EXPECT_FALSE(d.ansiLocal);
}

TEST_F(DropFileInfoBbs, NumbersTakeTheirLowBitsAndTextIsZero) {
    std::vector<std::string> lines = infoLines();
    lines[2 - 1] = "9600 baud";
    lines[3 - 1] = "258";
    lines[7 - 1] = "-5";
    ASSERT_EQ(read(dosTextJoin(lines)), -1);
    EXPECT_EQ(doorState.baudRate, 0);
    EXPECT_EQ(doorState.comPort, 2);
    EXPECT_EQ(doorState.timeLimitMinutes, 0);
}

TEST_F(DropFileInfoBbs, MissingOrUnreadableFileEndsTheProgram) {
    EXPECT_EQ(run(), exitDropMissing);
    EXPECT_EQ(row(1), "Opening file \"info.bbs\"");
    EXPECT_EQ(row(2), "Error in opening \"info.bbs\"");
    EXPECT_EQ(localScreen.bellCount, 2u);

    SetUp();
    fake.failNextRead = 100;
    EXPECT_EQ(read(dosTextJoin(infoLines())), 100);
    EXPECT_EQ(row(2), "Error in reading \"info.bbs\" (error 100)");
}

}  // namespace
