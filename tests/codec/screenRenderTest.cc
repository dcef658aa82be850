/*
 * Checks that screenRender sends a terminal only the difference between what it already shows, as
 * RenderState remembers it, and the screen given now. The fixture first brings both to the same
 * blank screen; a test then changes cells, cursor, bells or size and compares the bytes that
 * follow. A second render that sends nothing shows that the state was brought up to date. The last
 * tests cover the table of PC glyphs and the note for a terminal that is too small.
 */
#include "codec/screenRender.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codec/cp437.h"
#include "codec/screen.h"

namespace {

// The colour sequence for attribute 0x07, which put uses unless told otherwise.
const std::string grey = "\x1b[0;37;40m";

// A terminal that shows a blank 25-row screen, with the screen in `now` to
// change.
struct ScreenRenderTest : ::testing::Test {
    RenderState state = {};
    Screen now = {};

    // The first render draws the whole blank screen and is thrown away; it leaves state matching
    // now, so that a test sees only its own changes. The terminal's size is set before it, because
    // cells outside that size are not drawn.
    void SetUp() override {
        screenReset(25);
        now = localScreen;
        state.terminalRows = 25;
        state.terminalColumns = 80;
        std::string ignored;
        screenRender(state, now, ignored);
    }

    std::string render() {
        std::string out;
        screenRender(state, now, out);
        return out;
    }

    // Takes the column before the row, both counted from 1, while the terminal's moves in the
    // expected strings name the row first.
    void put(int column, int row, uint8_t ch, uint8_t attr = 0x07) {
        now.cells[row - 1][column - 1] = ScreenCell{ch, attr};
    }
};

TEST_F(ScreenRenderTest, AnUnchangedScreenSendsNothing) {
    EXPECT_EQ(render(), "");
}

TEST_F(ScreenRenderTest, OneChangedCellIsOneMoveAndOneGlyph) {
    put(5, 3, 'X');
    EXPECT_EQ(render(), "\x1b[3;5H" + grey + "X\x1b[1;1H");
    EXPECT_EQ(render(), "");
}

TEST_F(ScreenRenderTest, AdjacentCellsNeedNoMoveAndEqualAttributesNoNewColour) {
    put(10, 2, 'a', 0x1E);
    put(11, 2, 'b', 0x1E);
    put(12, 2, 'c', 0x8C);
    put(13, 2, 'd', 0x70);
    now.cursorColumn = 14;
    now.cursorRow = 2;
    // The low four bits of an attribute are the foreground, the next three the background and the
    // top one blinking: 0x1E is yellow on blue, 93;44, and 0x8C is blinking light red on black,
    // 5;91;40. The cursor already stands at column 14 after the d, so no move follows.
    EXPECT_EQ(render(), "\x1b[2;10H\x1b[0;93;44mab\x1b[0;5;91;40mc\x1b[0;30;47md");
}

TEST_F(ScreenRenderTest, GlyphsOfThePcCharacterSetGoOutAsUtf8) {
    put(1, 1, 0xDB);
    put(2, 1, 0x01);
    now.cursorColumn = 3;
    EXPECT_EQ(render(), grey + "\xe2\x96\x88\xe2\x98\xba");
}

TEST_F(ScreenRenderTest, TheCursorIsPlacedAfterTheLastColumnIsWritten) {
    // After the last column the terminal's cursor waits to wrap; the next
    // cell is reached by an explicit move, never by wrapping.
    put(80, 1, 'a');
    put(1, 2, 'b');
    EXPECT_EQ(render(), "\x1b[1;80H" + grey + "a\x1b[2;1Hb\x1b[1;1H");
}

TEST_F(ScreenRenderTest, CellsOutsideASmallTerminalAreNotDrawn) {
    state.terminalRows = 10;
    state.terminalColumns = 40;
    put(39, 5, 'a');
    put(41, 5, 'b');
    put(1, 12, 'c');
    now.cursorColumn = 60;
    now.cursorRow = 20;
    // Only the cell at column 39 lies within 40 columns and 10 rows. The cursor, wanted at row 20
    // and column 60, is held to the last cell, 10;40.
    EXPECT_EQ(render(), "\x1b[5;39H" + grey + "a\x1b[10;40H");
}

TEST_F(ScreenRenderTest, CursorVisibilityIsSentOnlyWhenItChanges) {
    now.cursorVisible = false;
    EXPECT_EQ(render(), "\x1b[?25l");
    EXPECT_EQ(render(), "");
    now.cursorVisible = true;
    EXPECT_EQ(render(), "\x1b[?25h");
}

TEST_F(ScreenRenderTest, EachNewBellRingsOnce) {
    now.bellCount += 2;
    EXPECT_EQ(render(), "\a\a");
    EXPECT_EQ(render(), "");
    ++now.bellCount;
    EXPECT_EQ(render(), "\a");
}

TEST_F(ScreenRenderTest, AnInvalidStateRedrawsTheWholeScreen) {
    now.cursorColumn = 3;
    now.cursorRow = 2;
    state.valid = false;
    // The clearing leaves the cursor at the top left, so row 1 needs no move; each later row gets
    // one, and the colour is sent just once.
    std::string expected = "\x1b[0m\x1b[H\x1b[2J" + grey + std::string(80, ' ');
    for (int row = 2; row <= 25; ++row) {
        expected += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
    }
    expected += "\x1b[2;3H\x1b[?25h";
    EXPECT_EQ(render(), expected);
}

TEST_F(ScreenRenderTest, AChangeOfRowsRedrawsEverything) {
    state.terminalRows = 50;
    now.rows = 43;
    std::string out = render();
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_NE(out.find("\x1b[43;1H"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[44;1H"), std::string::npos);
}

TEST(Cp437, ShowsThePcGlyphs) {
    EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
    EXPECT_EQ(cp437ToUnicode(0x1F), U'\u25BC');
    EXPECT_EQ(cp437ToUnicode(0xB0), U'\u2591');
    EXPECT_EQ(cp437ToUnicode(0xDB), U'\u2588');
    EXPECT_EQ(cp437ToUnicode(0xE1), U'\u00DF');
    EXPECT_EQ(cp437ToUnicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437ToUnicode(0x00), U' ');
    EXPECT_EQ(cp437ToUnicode('A'), U'A');
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndValidUtf8) {
    std::set<char32_t> glyphs;
    for (int byte = 0; byte < 256; ++byte) {
        char32_t code = cp437ToUnicode(static_cast<uint8_t>(byte));
        glyphs.insert(code);
        std::string utf8;
        cp437AppendUtf8(static_cast<uint8_t>(byte), utf8);
        // Decode the bytes back.
        char32_t decoded = 0;
        auto lead = static_cast<unsigned char>(utf8[0]);
        if (utf8.size() == 1) {
            decoded = lead;
        } else if (utf8.size() == 2) {
            // 0xE1 is sent as C3 9F, which gives 3 << 6 | 0x1F = 0xDF. The masks also remove the
            // sign bits where char is signed.
            decoded = (lead & 0x1F) << 6 | (utf8[1] & 0x3F);
        } else {
            ASSERT_EQ(utf8.size(), 3u);
            decoded = (lead & 0x0F) << 12 | (utf8[1] & 0x3F) << 6 | (utf8[2] & 0x3F);
        }
        EXPECT_EQ(decoded, code) << byte;
    }
    // Only 0x00 and the space share a glyph.
    EXPECT_EQ(glyphs.size(), 255u);
}

// A terminal too small for the screen gets a note in its place, wrapped to
// its width word by word and cut to its rows.
TEST(ScreenRender, ATooSmallTerminalGetsTheNoteWrappedAndCut) {
    std::string wide;
    EXPECT_EQ(screenRenderTooSmall(79, 30, wide), 2);
    EXPECT_EQ(wide, "\x1b[0m\x1b[H\x1b[2J"
                    "This screen needs a terminal of 80 columns and 24 rows; this one shows 79x30.\r\n"
                    "Make the window larger to see it.");
    // At 20 columns the third line, "columns and 24 rows;", fills the width exactly, and the limit
    // of 3 rows drops the rest of the note.
    std::string narrow;
    EXPECT_EQ(screenRenderTooSmall(20, 3, narrow), 3);
    EXPECT_EQ(narrow, "\x1b[0m\x1b[H\x1b[2J"
                      "This screen needs a\r\nterminal of 80\r\ncolumns and 24 rows;\r\n");
}

}  // namespace
