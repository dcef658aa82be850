/*
 * Keeps one shared text screen, localScreen, that the functions here change in place. The cursor
 * and the window are stored as absolute positions from 1; screenGotoXY, screenWhereX and
 * screenWhereY convert to and from the window's own. Text goes byte by byte through
 * screenWriteChar, which stores cells, moves the cursor and calls lineFeed for the scrolling.
 * screenReset has to run first: before it the static storage is all zero, and a cursor at row 0
 * would index cells at -1.
 */
#include "codec/screen.h"

#include <cstring>

Screen localScreen;

static const uint8_t defaultAttr = 0x07;

static int validRows(int rows) {
    return rows < screenMinRows ? screenMinRows : rows > screenMaxRows ? screenMaxRows : rows;
}

static void blankRow(int row, int left, int right, uint8_t attr) {
    for (int column = left; column <= right; ++column) {
        localScreen.cells[row - 1][column - 1] = ScreenCell{' ', attr};
    }
}

void screenReset(int rows) {
    localScreen.rows = validRows(rows);
    for (int row = 1; row <= screenMaxRows; ++row) blankRow(row, 1, screenColumns, defaultAttr);
    localScreen.windowLeft = 1;
    localScreen.windowTop = 1;
    localScreen.windowRight = screenColumns;
    localScreen.windowBottom = localScreen.rows;
    localScreen.cursorColumn = 1;
    localScreen.cursorRow = 1;
    localScreen.attr = defaultAttr;
    localScreen.cursorVisible = true;
}

void screenSetRows(int rows) {
    localScreen.rows = validRows(rows);
    // Going from 43 rows to 25 blanks rows 26 to 43, so a later return to 43 brings up blanks and
    // not old text.
    for (int row = localScreen.rows + 1; row <= screenMaxRows; ++row) {
        blankRow(row, 1, screenColumns, defaultAttr);
    }
    localScreen.windowLeft = 1;
    localScreen.windowTop = 1;
    localScreen.windowRight = screenColumns;
    localScreen.windowBottom = localScreen.rows;
    if (localScreen.cursorRow > localScreen.rows) localScreen.cursorRow = localScreen.rows;
}

void screenSetWindow(int left, int top, int right, int bottom) {
    // Checked before anything is stored, so a refused window leaves the old one and the cursor
    // alone.
    if (left < 1 || top < 1 || right > screenColumns || bottom > localScreen.rows ||
        left > right || top > bottom) {
        return;
    }
    localScreen.windowLeft = left;
    localScreen.windowTop = top;
    localScreen.windowRight = right;
    localScreen.windowBottom = bottom;
    localScreen.cursorColumn = left;
    localScreen.cursorRow = top;
}

void screenClearWindow() {
    for (int row = localScreen.windowTop; row <= localScreen.windowBottom; ++row) {
        blankRow(row, localScreen.windowLeft, localScreen.windowRight, localScreen.attr);
    }
    localScreen.cursorColumn = localScreen.windowLeft;
    localScreen.cursorRow = localScreen.windowTop;
}

void screenClearToEndOfLine() {
    blankRow(localScreen.cursorRow, localScreen.cursorColumn, localScreen.windowRight,
             localScreen.attr);
}

void screenGotoXY(int column, int row) {
    // In a window starting at column 10, column 1 is absolute 10; column 0 would give 9, which
    // lies on the screen but outside the window, hence the separate tests below 1.
    int absColumn = localScreen.windowLeft + column - 1;
    int absRow = localScreen.windowTop + row - 1;
    if (column < 1 || row < 1 || absColumn > localScreen.windowRight ||
        absRow > localScreen.windowBottom) {
        return;
    }
    localScreen.cursorColumn = absColumn;
    localScreen.cursorRow = absRow;
}

int screenWhereX() { return localScreen.cursorColumn - localScreen.windowLeft + 1; }
int screenWhereY() { return localScreen.cursorRow - localScreen.windowTop + 1; }

// Moves the cursor down one row, scrolling the window up when it is at the
// window's bottom row.
static void lineFeed() {
    if (localScreen.cursorRow < localScreen.windowBottom) {
        ++localScreen.cursorRow;
        return;
    }
    int width = localScreen.windowRight - localScreen.windowLeft + 1;
    // Rows count from 1 and the array from 0, so cells[row] is the row beneath the one being
    // filled. Going from the top down copies each row before it is overwritten; columns outside
    // the window stay put.
    for (int row = localScreen.windowTop; row < localScreen.windowBottom; ++row) {
        std::memmove(&localScreen.cells[row - 1][localScreen.windowLeft - 1],
                     &localScreen.cells[row][localScreen.windowLeft - 1],
                     sizeof(ScreenCell) * width);
    }
    // In a window of one row nothing is copied, and this blanking is the whole scroll.
    blankRow(localScreen.windowBottom, localScreen.windowLeft, localScreen.windowRight,
             localScreen.attr);
}

void screenWriteChar(uint8_t ch) {
    switch (ch) {
    case 13:
        localScreen.cursorColumn = localScreen.windowLeft;
        return;
    case 10:
        lineFeed();
        return;
    case 8:
        if (localScreen.cursorColumn > localScreen.windowLeft) --localScreen.cursorColumn;
        return;
    case 7:
        ++localScreen.bellCount;
        return;
    default:
        break;
    }
    localScreen.cells[localScreen.cursorRow - 1][localScreen.cursorColumn - 1] =
        ScreenCell{ch, localScreen.attr};
    // The wrap happens at once, so a character in the window's bottom right corner scrolls it
    // straight away.
    if (localScreen.cursorColumn < localScreen.windowRight) {
        ++localScreen.cursorColumn;
    } else {
        localScreen.cursorColumn = localScreen.windowLeft;
        lineFeed();
    }
}

void screenWriteText(const std::string& text) {
    for (unsigned char ch : text) screenWriteChar(ch);
}

void screenNewLine() {
    screenWriteChar(13);
    screenWriteChar(10);
}

void screenSetForeground(int c) {
    // A c of 20 gives 4 with the blink bit, 0x84. The mask 0x70 drops the old blink bit, so a c
    // below 16 stops the blinking.
    uint8_t colour = static_cast<uint8_t>(c & 15);
    if (c >= 16) colour |= 0x80;
    localScreen.attr = static_cast<uint8_t>((localScreen.attr & 0x70) | colour);
}

void screenSetBackground(int c) {
    localScreen.attr = static_cast<uint8_t>((localScreen.attr & 0x8F) | ((c & 7) << 4));
}

void screenHideCursor() { localScreen.cursorVisible = false; }
void screenShowCursor() { localScreen.cursorVisible = true; }

std::string screenRowText(int row) {
    std::string text;
    if (row < 1 || row > screenMaxRows) return text;
    for (int column = 1; column <= screenColumns; ++column) {
        text += static_cast<char>(localScreen.cells[row - 1][column - 1].ch);
    }
    return text;
}
