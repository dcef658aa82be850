#include "codec/watchScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/screenRender.h"

namespace {

Screen blankScreen(int rows) {
    Screen s{};
    s.rows = rows;
    for (auto& row : s.cells) {
        for (ScreenCell& cell : row) cell = ScreenCell{' ', 0x07};
    }
    s.cursorRow = 1;
    s.cursorColumn = 1;
    s.cursorVisible = true;
    return s;
}

void writeAt(Screen& s, int row, int column, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) {
        s.cells[row - 1][column - 1 + static_cast<int>(i)] = ScreenCell{static_cast<uint8_t>(text[i]), attr};
    }
}

// The door's side: what its renderer sends for a screen, as the door sends
// it to every watcher (for a terminal as large as the screen).
struct DoorSide {
    RenderState render{};
    DoorSide() {
        render.terminalRows = screenMaxRows;
        render.terminalColumns = screenColumns;
    }
    std::string send(const Screen& screen) {
        std::string out;
        screenRender(render, screen, out);
        return out;
    }
};

void feed(WatchScreen& watch, const std::string& bytes) { watchScreenFeed(watch, bytes.data(), bytes.size()); }

bool sameCells(const Screen& a, const Screen& b, int rows) {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            if (a.cells[row][column].ch != b.cells[row][column].ch ||
                a.cells[row][column].attr != b.cells[row][column].attr) {
                return false;
            }
        }
    }
    return true;
}

// Whether every byte is one the renderer makes: printable text, UTF-8, and
// ESC [ with the renderer's own sequences (moves, colours, clearing, the
// cursor shown or hidden).
std::string firstForeign(const std::string& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(out[i]);
        if (byte == 0x1b) {
            if (i + 1 >= out.size() || out[i + 1] != '[') return out.substr(i, 8);
            size_t end = i + 2;
            while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';' || out[end] == '?')) {
                ++end;
            }
            if (end >= out.size() || std::string("HJmhl").find(out[end]) == std::string::npos) return out.substr(i, 8);
            i = end;
        } else if (byte < 32 || byte == 127) {
            return out.substr(i, 8);
        }
    }
    return "";
}

TEST(WatchScreen, TheDoorsPictureArrivesCellForCellAsItChanges) {
    Screen door = blankScreen(25);
    writeAt(door, 1, 1, "Welcome \x01\x02 \xb0\xb1\xdb \x8e", 0x1e);
    writeAt(door, 12, 30, "any key to continue", 0x8c);
    writeAt(door, 25, 1, "JOHN DOE", 0x70);
    door.cells[24][79] = ScreenCell{'X', 0x4f};
    door.cursorRow = 12;
    door.cursorColumn = 49;
    DoorSide side;
    WatchScreen watch;
    watchScreenStart(watch);
    feed(watch, side.send(door));
    EXPECT_TRUE(sameCells(watch.screen, door, 25));
    EXPECT_EQ(watch.screen.rows, 25);
    EXPECT_EQ(watch.screen.cursorRow, 12);
    EXPECT_EQ(watch.screen.cursorColumn, 49);
    // Only the changed cells follow; a screen of 43 rows is followed too.
    writeAt(door, 12, 30, "Pull!", 0x0f);
    door.cursorVisible = false;
    feed(watch, side.send(door));
    EXPECT_TRUE(sameCells(watch.screen, door, 25));
    EXPECT_FALSE(watch.screen.cursorVisible);
    Screen tall = blankScreen(43);
    writeAt(tall, 43, 1, "status", 0x70);
    feed(watch, side.send(tall));
    EXPECT_EQ(watch.screen.rows, 43);
    EXPECT_TRUE(sameCells(watch.screen, tall, 43));
    feed(watch, side.send(door));
    EXPECT_EQ(watch.screen.rows, 25);
}

// Whatever a socket sends, cut anywhere: what the watcher draws from it is
// the renderer's alone, and the hostile parts leave nothing on the screen.
TEST(WatchScreen, NothingButThePictureComesOutWhateverComesIn) {
    const std::string hostile[] = {
        "\x1b]0;pwned\a",            "\x1b]52;c;ZXZpbA==\x1b\\", "\x1bP1$qm\x1b\\",       "\x1b_apc\x1b\\",
        "\x1b^pm\x1b\\",             "\x1bXsos\x1b\\",           "\x1b" "c",             "\x1b[6n",
        "\x1b[?1049h",               "\x1b[1;2;3;4;5;6;7;8;9;10;11;12m", "\x1b[20t",     "\x1b(0",
        "\a\x0e\x0f\x05\x7f",        "\x9b" "2J",                "\xc3",                 "\x1b[2 q",
        "\x1b]" + std::string(100000, 'x') + "\a",
    };
    std::string all = "\x1b[1;1H";
    for (const std::string& piece : hostile) all += piece + "ok";
    for (size_t cut : {size_t{1}, size_t{3}, size_t{7}, all.size()}) {
        WatchScreen watch;
        watchScreenStart(watch);
        for (size_t at = 0; at < all.size(); at += cut) feed(watch, all.substr(at, cut));
        std::string row;
        for (const ScreenCell& cell : watch.screen.cells[0]) row += static_cast<char>(cell.ch);
        // Each "ok" after a dropped piece; the bad bytes at most as "?".
        EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), "okokokokokokokokokokokokok?2Jok?okokok")
            << cut;
        EXPECT_EQ(watch.screen.bellCount, 0u);
        for (int rows : {10, 24, 25, 26, 50}) {
            Screen view;
            int top = 1;
            watchScreenView(watch, rows, "note \x1b]0;x\a", true, top, view);
            RenderState render{};
            render.terminalRows = rows;
            render.terminalColumns = 80;
            std::string out;
            screenRender(render, view, out);
            EXPECT_EQ(firstForeign(out), "") << cut << " " << rows;
        }
    }
}

TEST(WatchScreen, ATerminalWithFewerRowsShowsTheStatusLineOnItsLastAndFollowsTheCursor) {
    WatchScreen watch;
    watchScreenStart(watch);
    feed(watch, "\x1b[1;1Htop\x1b[24;1Hbottom\x1b[25;1Hstatus\x1b[3;5H");
    Screen view;
    int top = 1;
    struct Case {
        int rows;
        int cursorRow;        // where the door's cursor is
        int top;              // the screen row shown first
        int viewCursorRow;
    };
    const Case cases[] = {
        {24, 3, 1, 3},     // rows 1-23 and the status line
        {24, 24, 2, 23},   // the cursor on row 24: the picture moves one row up
        {24, 10, 2, 9},    // and stays while the cursor is in it
        {24, 1, 1, 1},     // back to the top
        {24, 25, 1, 24},   // the cursor on the status line
        {10, 24, 16, 9},
        {25, 24, 1, 24},
    };
    for (const Case& c : cases) {
        feed(watch, "\x1b[" + std::to_string(c.cursorRow) + ";5H");
        watchScreenView(watch, c.rows, "", false, top, view);
        EXPECT_EQ(top, c.top) << c.rows << " " << c.cursorRow;
        EXPECT_EQ(view.rows, c.rows) << c.rows;
        EXPECT_EQ(view.cursorRow, c.viewCursorRow) << c.rows << " " << c.cursorRow;
        std::string last;
        for (const ScreenCell& cell : view.cells[c.rows - 1]) last += static_cast<char>(cell.ch);
        EXPECT_EQ(last.substr(0, 6), "status") << c.rows;
        std::string first;
        for (const ScreenCell& cell : view.cells[0]) first += static_cast<char>(cell.ch);
        EXPECT_EQ(first.substr(0, 3), c.top == 1 ? "top" : "   ") << c.rows << " " << c.cursorRow;
    }
}

TEST(WatchScreen, TheNoteGoesBelowTheScreenOrOverTheStatusLineForAWhile) {
    WatchScreen watch;
    watchScreenStart(watch);
    feed(watch, "\x1b[25;1Hstatus");
    Screen view;
    int top = 1;
    auto rowText = [&](int row) {
        std::string text;
        for (const ScreenCell& cell : view.cells[row - 1]) text += static_cast<char>(cell.ch);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    // A row below the screen: the note is there whatever the moment.
    for (bool over : {true, false}) {
        watchScreenView(watch, 30, "Watching node 1.", over, top, view);
        EXPECT_EQ(view.rows, 26);
        EXPECT_EQ(rowText(25), "status");
        EXPECT_EQ(rowText(26), "Watching node 1.");
        EXPECT_EQ(view.cells[25][0].attr, 0x70);
    }
    EXPECT_EQ(watchScreenNoteRow(watch, 30), 26);
    // None: over the status line while it is shown, then the status line.
    watchScreenView(watch, 25, "Watching node 1.", true, top, view);
    EXPECT_EQ(rowText(25), "Watching node 1.");
    watchScreenView(watch, 25, "Watching node 1.", false, top, view);
    EXPECT_EQ(rowText(25), "status");
    EXPECT_EQ(watchScreenNoteRow(watch, 25), 25);
    watchScreenView(watch, 24, "Watching node 1.", true, top, view);
    EXPECT_EQ(rowText(24), "Watching node 1.");
    // A long note is cut short of the last column.
    watchScreenView(watch, 26, std::string(200, 'n'), false, top, view);
    EXPECT_EQ(rowText(26), std::string(79, 'n'));
}

}  // namespace
