// The sysop's local text screen: 80 columns of 24 to 43 rows (25, or 43, or
// as many as the sysop's terminal shows when it shows fewer, 24 at least), each cell a
// character of the PC character set and a text attribute, with a text window
// that confines writing and a cursor. This is the screen every program of the
// system writes to; the terminal renderer draws it on the sysop's terminal.
//
// Attributes are the PC's: foreground 0-15 in bits 0-3, background 0-7 in
// bits 4-6, blink in bit 7. Columns and rows count from 1.
#pragma once

#include <cstdint>
#include <string>

constexpr int screenColumns = 80;
constexpr int screenMinRows = 24;
constexpr int screenMaxRows = 43;

struct ScreenCell {
    uint8_t ch;
    uint8_t attr;
};

struct Screen {
    ScreenCell cells[screenMaxRows][screenColumns];
    int rows;                                  // 24 to 43
    int windowLeft, windowTop, windowRight, windowBottom;  // absolute, inclusive
    int cursorColumn, cursorRow;               // absolute
    uint8_t attr;                              // attribute for what is written next
    bool cursorVisible;
    uint32_t bellCount;                        // bells rung so far; the renderer sounds new ones
};

extern Screen localScreen;

// Starts a blank screen of the given rows (24 to 43): light grey on black,
// window over the whole screen, cursor home and visible.
void screenReset(int rows);
// Changes the number of rows (24 to 43), keeping the top rows' contents; the
// window becomes the whole screen.
void screenSetRows(int rows);

// The text window, in absolute columns and rows; an invalid window is ignored.
// The cursor moves to the window's top left corner.
void screenSetWindow(int left, int top, int right, int bottom);
// Fills the window with blanks in the current attribute; cursor to its top left.
void screenClearWindow();
// Blanks from the cursor to the window's right edge; the cursor stays.
void screenClearToEndOfLine();

// Cursor positions relative to the window. A position outside the window
// leaves the cursor where it is.
void screenGotoXY(int column, int row);
int screenWhereX();
int screenWhereY();

// Writes one byte at the cursor in the current attribute. CR goes to the
// window's first column, LF to the next row (scrolling the window at its
// bottom), backspace one column left but never past the window's first
// column, bell rings; every other byte is shown as its glyph, and writing in
// the window's last column moves the cursor to the start of the next row.
void screenWriteChar(uint8_t ch);
void screenWriteText(const std::string& text);
// CR and LF: the cursor to the first column of the next row.
void screenNewLine();

// Foreground c: replaces bits 0-3 and 7 and keeps the background; a value of
// 16 or more sets the blink bit and uses c and 15 as the colour.
void screenSetForeground(int c);
// Background c (0-7, higher values taken modulo 8): replaces bits 4-6 only.
void screenSetBackground(int c);

void screenHideCursor();
void screenShowCursor();

// The characters of one absolute row as text, trailing blanks kept.
std::string screenRowText(int row);
