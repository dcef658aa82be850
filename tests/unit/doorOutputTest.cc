/*
 * Checks output calls from both ends: the bytes queued for the caller in fake.lineOutput, and the
 * text, cursor and attributes left on the local screen. Each test starts from a freshly reset
 * remote door, then changes doorState fields to show which side a setting affects. The line count
 * behind the <More> prompt is followed through the same state.
 */
#include "door/io/doorOutput.h"

#include "door/io/doorInput.h"
#include "doorFixture.h"

class DoorOutput : public ::testing::Test {
protected:
    void SetUp() override { resetRemoteDoor(); }
};

TEST_F(DoorOutput, WriteSendsBytesThenEchoesThem) {
    doorWrite("");
    EXPECT_EQ(fake.lineOutput, "");
    doorWrite("Hi\a");
    EXPECT_EQ(fake.lineOutput, "Hi\a");
    EXPECT_EQ(screenRowText(1).substr(0, 3), "Hi ");
    EXPECT_EQ(localScreen.bellCount, 1u);
}

// The bell byte still goes to the caller; locally it is neither counted nor given a screen cell,
// so A and B stay adjacent.
TEST_F(DoorOutput, QuietModeKeepsBellsForTheCallerOnly) {
    doorState.quietMode = true;
    doorWrite("A\aB");
    EXPECT_EQ(fake.lineOutput, "A\aB");
    EXPECT_EQ(screenRowText(1).substr(0, 3), "AB ");
    EXPECT_EQ(localScreen.bellCount, 0u);
}

TEST_F(DoorOutput, WriteLineEndsTheLineOnBothSides) {
    doorWriteLine("");
    EXPECT_EQ(fake.lineOutput, "\r\n");
    EXPECT_EQ(screenWhereY(), 2);
    EXPECT_EQ(doorState.linesSinceMore, 2);
}

// Text and line end share 255 bytes: 254 characters leave room for the CR but not the LF, and 255
// leave room for neither.
TEST_F(DoorOutput, LineEndSharesTheTextLimit) {
    doorWriteLine(std::string(254, 'x'));
    EXPECT_EQ(fake.lineOutput, std::string(254, 'x') + "\r");
    fake.lineOutput.clear();
    doorWriteLine(std::string(255, 'y'));
    EXPECT_EQ(fake.lineOutput, std::string(255, 'y'));
}

// The count restarts at 1 on a clear, so 22 lines bring it to 23 and the next one prompts. Six
// backspaces match the six characters of <More>.
TEST_F(DoorOutput, MorePromptFollowsTheTwentyThirdLine) {
    doorState.morePromptOn = true;
    doorClearScreen();
    for (int i = 0; i < 22; ++i) doorWriteLine("line");
    EXPECT_EQ(fake.lineOutput.find("<More>"), std::string::npos);
    // The key must be scheduled before the call, because doorWriteLine itself waits at the prompt.
    fakeKeyAt(ms(5000), 'x');
    doorWriteLine("line 23");
    EXPECT_NE(fake.lineOutput.find("line 23\r\n<More>\b\b\b\b\b\b"), std::string::npos);
    EXPECT_EQ(doorState.linesSinceMore, 1);
    EXPECT_GE(fake.nowMicros, ms(5000));
}

TEST_F(DoorOutput, WithoutMorePromptTheCountWrapsSilently) {
    doorState.morePromptOn = false;
    for (int i = 0; i < 23; ++i) doorWriteLine("l");
    EXPECT_EQ(doorState.linesSinceMore, 1);
    EXPECT_EQ(fake.lineOutput.find("<More>"), std::string::npos);
}

TEST_F(DoorOutput, ClearScreenSendsFormFeedAndSparesTheStatusRow) {
    screenSetWindow(1, 1, 80, 25);
    screenGotoXY(1, 25);
    screenWriteText("status");
    // Row 25 is now outside the window, which is what keeps the clear off it.
    screenSetWindow(1, 1, 80, 24);
    doorWrite("text");
    doorState.ansiColors = true;
    doorClearScreen();
    // An ANSI caller gets the ANSI clear and home after the form feed.
    EXPECT_EQ(fake.lineOutput, "text\f\x1b[2J\x1b[H");
    EXPECT_EQ(screenRowText(1).substr(0, 4), "    ");
    EXPECT_EQ(screenRowText(25).substr(0, 6), "status");
    EXPECT_EQ(doorState.linesSinceMore, 1);
    // A plain-text caller gets the form feed alone.
    fake.lineOutput.clear();
    doorState.ansiColors = false;
    doorClearScreen();
    EXPECT_EQ(fake.lineOutput, "\f");
}

struct ColourCase {
    bool foreground;
    int colour;
    const char* sent;
    uint8_t localAttr;
};

// PC and ANSI colour numbers swap the red and blue bits: 14 is bright (8) plus 6, sent as bold and
// 33. Backgrounds drop the bright bit, so 9 gives the same result as 1.
TEST_F(DoorOutput, ColoursAsTheCallerAndTheLocalScreenGetThem) {
    const ColourCase cases[] = {
        {true, 3, "\x1b[0;36m", 0x03},  {true, 14, "\x1b[1;33m", 0x0E}, {false, 1, "\x1b[44m", 0x17},
        {false, 9, "\x1b[44m", 0x17},   {true, 0, "\x1b[0;30m", 0x00},
    };
    for (const ColourCase& c : cases) {
        resetRemoteDoor();
        localScreen.attr = 0x07;
        if (c.foreground) {
            doorSetForeground(c.colour);
        } else {
            doorSetBackground(c.colour);
        }
        EXPECT_EQ(fake.lineOutput, c.sent) << c.colour;
        EXPECT_EQ(localScreen.attr, c.localAttr) << c.colour;
    }
}

TEST_F(DoorOutput, RemapTranslatesColoursOnBothSides) {
    doorState.foregroundRemap[3] = 12;
    doorSetForeground(3);
    EXPECT_EQ(fake.lineOutput, "\x1b[1;31m");
    EXPECT_EQ(localScreen.attr & 0x0F, 12);
    EXPECT_EQ(doorState.localForeground, 12);
}

TEST_F(DoorOutput, WithoutAnsiColoursNothingChangesButGotoStillSends) {
    doorState.ansiColors = false;
    uint8_t before = localScreen.attr;
    doorSetForeground(14);
    doorSetBackground(2);
    EXPECT_EQ(fake.lineOutput, "");
    EXPECT_EQ(localScreen.attr, before);
    // The call takes column then row, while the sequence carries row first.
    doorGotoXY(20, 3);
    EXPECT_EQ(fake.lineOutput, "\x1b[3;20f");
    EXPECT_EQ(screenWhereX(), 20);
    EXPECT_EQ(screenWhereY(), 3);
}

// The monitor setting holds back only the screen attribute; the chosen colour is still recorded
// and sent.
TEST_F(DoorOutput, MonochromeLocalScreenStillSendsColours) {
    doorState.colorMonitor = false;
    uint8_t before = localScreen.attr;
    doorSetForeground(12);
    EXPECT_EQ(fake.lineOutput, "\x1b[1;31m");
    EXPECT_EQ(localScreen.attr, before);
    EXPECT_EQ(doorState.localForeground, 12);
}

TEST_F(DoorOutput, LocalModeSendsNothingAtAll) {
    doorState.localMode = true;
    doorWrite("a");
    doorWriteLine("b");
    doorClearScreen();
    doorSetForeground(4);
    doorSetBackground(4);
    doorGotoXY(2, 2);
    EXPECT_EQ(fake.lineOutput, "");
}
