/*
 * Sends bytes to the ANSI interpreter one at a time and checks what they leave behind: cursor,
 * attribute, text and sounds. The interpreter keeps state between tests, so the fixture first
 * brings it to a known start. A table holds the sequences whose effect shows at once, and separate
 * tests take what a table row can't express: split sequences, saved positions, overlong input,
 * music and the driver's startup. Input goes through feed, while screenGotoXY places the cursor
 * directly, without the interpreter.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codec/screen.h"
#include "console/ansiLocal.h"
#include "console/music.h"
#include "platform/fake/fakePlatform.h"
#include "platform/fake/fakeSpeaker.h"

namespace {

// The loop variable is unsigned, so a byte above 127 is handed on as 128 to 255 and not as a
// negative number.
void feed(const std::string& text) {
    for (unsigned char ch : text) ansiLocalPutChar(ch);
}

// A screen row without its trailing blanks.
std::string shownOnRow(int row) {
    std::string text = screenRowText(row);
    size_t end = text.find_last_not_of(' ');
    // A blank row has no last non-blank character; without the npos test, npos + 1 would wrap to 0
    // and only happen to give the same empty text.
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

class AnsiLocalTest : public ::testing::Test {
protected:
    // The interpreter keeps bold, blink and its colour for the whole program.
    // ESC CR drops whatever sequence an earlier test left collecting, and
    // ESC[0;30m clears bold and blink and makes black the current colour;
    // then the screen starts afresh (light grey on black, cursor home).
    void SetUp() override {
        fakeReset();
        musicReset();
        feed("\x1b\r\x1b[0;30m");
        // The second reset has to follow the feed above: it wipes what those bytes did to the
        // screen, while the interpreter's own flags stay cleared. The speaker is emptied last so
        // that events count from zero.
        fakeReset();
        fakeSpeakerReset();
    }
};

// Columns and rows count from 1. The attribute is the PC text byte: foreground in the low four
// bits with 8 for bright, background from bit 4, blink in bit 7. So 0x8B is blink 0x80, bright 8
// and cyan 3.
struct SequenceCase {
    const char* name;
    int startColumn, startRow;
    const char* input;
    int column, row;    // cursor afterwards
    uint8_t attr;       // attribute for what is written next
    const char* shown;  // the start row's text afterwards
};

// Order matters within a sequence: 1;31 gives 4 + 8 = 0x0C, but 31;1 stays 0x04. A move that would
// leave the screen is dropped whole, not cut short: from column 78, 2C reaches 80 while 5C, aiming
// at 83, stays. Parameters of a position are row first, then column. The form feed case clears the
// screen yet keeps collecting, so 1 and 0;20H join to row 10, column 20.
const SequenceCase sequenceCases[] = {
    // Colours.
    {"ESC[m brightens the current colour", 1, 1, "\x1b[32m\x1b[m", 1, 1, 0x0A, ""},
    {"ESC[0;1;5m is bright white without blink", 1, 1, "\x1b[44m\x1b[0;1;5m", 1, 1, 0x0F, ""},
    {"bold before the colour makes it bright", 1, 1, "\x1b[1;31m", 1, 1, 0x0C, ""},
    {"bold after the colour does not", 1, 1, "\x1b[31;1m", 1, 1, 0x04, ""},
    {"bold and blink before the colour", 1, 1, "\x1b[1;5;36m", 1, 1, 0x8B, ""},
    {"ESC[5m alone keeps the attribute", 1, 1, "\x1b[5m", 1, 1, 0x07, ""},
    {"ESC[5m then ESC[33m blinks brown", 1, 1, "\x1b[5m\x1b[33m", 1, 1, 0x86, ""},
    {"ESC[0;5m blinks light grey", 1, 1, "\x1b[1;32m\x1b[0;5m", 1, 1, 0x87, ""},
    {"ESC[0m clears bold", 1, 1, "\x1b[1;33m\x1b[0m\x1b[32m", 1, 1, 0x02, ""},
    {"ESC[0J resets without clearing", 1, 1, "\x1b[1;33mab\x1b[0J", 3, 1, 0x07, "ab"},
    {"ESC[2J clears the window", 1, 1, "ab\x1b[2J", 1, 1, 0x07, ""},
    {"background", 1, 1, "\x1b[46m", 1, 1, 0x37, ""},
    {"reset with a background only", 1, 1, "\x1b[32m\x1b[0;44m", 1, 1, 0x17, ""},
    {"reset with a foreground clears the background", 1, 1, "\x1b[41m\x1b[0;32m", 1, 1, 0x02, ""},
    {"ESC[123m is codes 12 and 3", 1, 1, "\x1b[32m\x1b[123m", 1, 1, 0x0A, ""},
    {"ESC[313m is codes 31 and 3", 1, 1, "\x1b[313m", 1, 1, 0x04, ""},
    {"ESC within a sequence is collected", 1, 1, "\x1b[1\x1b[32m", 1, 1, 0x0A, ""},
    {"K is collected until a final", 1, 1, "\x1b[Kxy1m", 1, 1, 0x08, ""},
    // Positions.
    {"ESC[10;20H", 7, 7, "\x1b[10;20H", 20, 10, 0x07, ""},
    {"ESC[10;20f", 7, 7, "\x1b[10;20f", 20, 10, 0x07, ""},
    {"ESC[3;7H", 7, 7, "\x1b[3;7H", 7, 3, 0x07, ""},
    {"ESC[H", 7, 7, "\x1b[H", 1, 1, 0x07, ""},
    {"ESC[;5H", 7, 7, "\x1b[;5H", 5, 1, 0x07, ""},
    {"ESC[5;H", 7, 7, "\x1b[5;H", 1, 5, 0x07, ""},
    {"ESC[0;0H stays", 7, 7, "\x1b[0;0H", 7, 7, 0x07, ""},
    // Moves.
    {"ESC[5C at column 78 stays", 78, 4, "\x1b[5C", 78, 4, 0x07, ""},
    {"ESC[2C at column 78", 78, 4, "\x1b[2C", 80, 4, 0x07, ""},
    {"ESC[C", 1, 4, "\x1b[C", 2, 4, 0x07, ""},
    {"ESC[3D at column 3 stays", 3, 4, "\x1b[3D", 3, 4, 0x07, ""},
    {"ESC[2D at column 3", 3, 4, "\x1b[2D", 1, 4, 0x07, ""},
    {"ESC[A at row 1 stays", 9, 1, "\x1b[A", 9, 1, 0x07, ""},
    {"ESC[12A", 9, 20, "\x1b[12A", 9, 8, 0x07, ""},
    {"ESC[B at row 24", 9, 24, "\x1b[B", 9, 25, 0x07, ""},
    {"ESC[2B at row 24 stays", 9, 24, "\x1b[2B", 9, 24, 0x07, ""},
    // Sequences dropped.
    {"ESC x shows x", 1, 1, "\x1bx", 2, 1, 0x07, "x"},
    {"ESC[12 CR shows nothing", 1, 1, "\x1b[12\rA", 2, 1, 0x07, "A"},
    {"form feed inside a sequence", 1, 1, "ab\x1b[1\x0c" "0;20H", 20, 10, 0x07, ""},
};

TEST_F(AnsiLocalTest, SequencesLeaveCursorAttributeAndScreen) {
    for (const SequenceCase& c : sequenceCases) {
        // The framework calls SetUp once for the test, not for the table's rows, so it is repeated
        // here; otherwise bold or blink from one row would colour the next.
        SetUp();
        screenGotoXY(c.startColumn, c.startRow);
        feed(c.input);
        EXPECT_EQ(screenWhereX(), c.column) << c.name;
        EXPECT_EQ(screenWhereY(), c.row) << c.name;
        EXPECT_EQ(localScreen.attr, c.attr) << c.name;
        EXPECT_EQ(shownOnRow(c.startRow), c.shown) << c.name;
    }
}

// The split falls inside the number 10, so the row comes out right only if the digits of both
// writes are joined.
TEST_F(AnsiLocalTest, SequenceSplitAcrossWritesRunsWhenComplete) {
    feed("\x1b[1");
    EXPECT_EQ(screenWhereX(), 1);
    EXPECT_EQ(shownOnRow(1), "");
    feed("0;20H");
    EXPECT_EQ(screenWhereX(), 20);
    EXPECT_EQ(screenWhereY(), 10);
}

// From column 1 the tab blanks columns 1 to 7 and stops at 8, leaving 20 - 7 = 13 x. The second
// blanks 8 to 15 and stops at 16, leaving 5.
TEST_F(AnsiLocalTest, TabWritesBlanksToTheNextMultipleOfEight) {
    screenWriteText(std::string(20, 'x'));
    screenGotoXY(1, 1);
    feed("\t");
    EXPECT_EQ(screenWhereX(), 8);
    EXPECT_EQ(shownOnRow(1), "       " + std::string(13, 'x'));
    feed("\t");
    EXPECT_EQ(screenWhereX(), 16);
    EXPECT_EQ(shownOnRow(1), std::string(15, ' ') + std::string(5, 'x'));
}

TEST_F(AnsiLocalTest, SavedCursorIsRestored) {
    screenGotoXY(10, 5);
    feed("\x1b[s");
    screenGotoXY(1, 1);
    feed("\x1b[u");
    EXPECT_EQ(screenWhereX(), 10);
    EXPECT_EQ(screenWhereY(), 5);
}

// The saved position lasts for the whole program, so this runs in a fresh
// one, where nothing has been saved yet.
TEST_F(AnsiLocalTest, RestoreBeforeAnySaveStays) {
    // This style starts the test program again for the child, so the interpreter's statics are new
    // there. The child reports through its exit code, 0 when the cursor stayed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            screenGotoXY(10, 5);
            feed("\x1b[u");
            std::exit(screenWhereX() == 10 && screenWhereY() == 5 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AnsiLocalTest, OverlongSequenceIsCutAndWrittenOut) {
    feed("\x1b[" + std::string(298, 'K') + "m");
    // 255 characters: ESC, [ and 253 K, over three full rows and 15 columns.
    EXPECT_EQ(localScreen.cells[0][0].ch, 27);
    // The 253 K divide into 78 here, 80 on each of rows 2 and 3, and 15 on row 4. The final m
    // falls beyond the cut, so the attribute stays 0x07.
    EXPECT_EQ(screenRowText(1).substr(1), "[" + std::string(78, 'K'));
    EXPECT_EQ(shownOnRow(3), std::string(80, 'K'));
    EXPECT_EQ(shownOnRow(4), std::string(15, 'K'));
    EXPECT_EQ(screenWhereX(), 1);
    EXPECT_EQ(screenWhereY(), 5);
    EXPECT_EQ(localScreen.attr, 0x07);
    // Shows that collecting has ended: the next byte is plain text again.
    feed("z");
    EXPECT_EQ(shownOnRow(5), "z");
}

TEST_F(AnsiLocalTest, MusicSequenceIsHandedToThePlayer) {
    screenGotoXY(4, 2);
    feed("\x1b[T60cE\x0e");
    EXPECT_EQ(screenWhereX(), 4);
    EXPECT_EQ(screenWhereY(), 2);
    EXPECT_EQ(shownOnRow(2), "");
    using K = FakeSpeakerKind;
    // A note is a tone, a wait, a silence and a shorter wait: 875 + 125 = 1000 at T60. One more
    // silence closes the tune, which makes nine events for two notes.
    const std::vector<std::pair<K, int>> expected = {
        {K::tone, 1048}, {K::wait, 875}, {K::silence, 0}, {K::wait, 125},
        {K::tone, 1320}, {K::wait, 875}, {K::silence, 0}, {K::wait, 125},
        {K::silence, 0}};
    std::vector<std::pair<K, int>> heard;
    for (const FakeSpeakerEvent& event : fakeSpeaker.events) heard.push_back({event.kind, event.value});
    EXPECT_EQ(heard, expected);
}

TEST_F(AnsiLocalTest, StartupWritesBannerResetsMusicAndStartsSpeaker) {
    // Changes the tempo first, so that the note played after the startup can show that it was put
    // back.
    feed("\x1b[T60\x0e");
    screenGotoXY(1, 1);
    ansiDriverStartup();
    EXPECT_EQ(shownOnRow(1), " ANSI-BBS driver routines installed.");
    EXPECT_NE(shownOnRow(2), "");
    EXPECT_NE(shownOnRow(3), "");
    EXPECT_EQ(screenWhereY(), 4);
    EXPECT_EQ(fakeSpeaker.starts, 1);
    fakeSpeakerReset();
    feed("\x1b[c\x0e");
    ASSERT_EQ(fakeSpeaker.events.size(), 5u);
    // The sounding part is seven eighths of the note: 437 is 7/8 of 500 rounded down. Had T60
    // survived the startup, it would be 875.
    EXPECT_EQ(fakeSpeaker.events[1].value, 437);
}

TEST_F(AnsiLocalTest, StartupEndsASequenceBeingCollected) {
    feed("\x1b[1");
    ansiDriverStartup();
    feed("x");
    // The banner takes rows 1 to 3. An x still taken as part of the sequence would leave row 4
    // blank.
    EXPECT_EQ(shownOnRow(4), "x");
}

}  // namespace
