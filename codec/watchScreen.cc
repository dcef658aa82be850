/*
 * Turns a door's output bytes into a picture held in memory and cuts from it what a terminal of a
 * given height can show. watchScreenFeed runs each byte through a state machine: groundByte writes
 * characters and moves the cursor, runSequence carries out a finished control sequence, and
 * strings and other escapes are swallowed. watchScreenView builds a separate screen from the
 * result. watchScreenStart has to come first, since the cursor indexes the cells unchecked and
 * parser state carries over between feeds.
 */
#include "codec/watchScreen.h"

#include <algorithm>
#include <vector>

#include "codec/cp437.h"
#include "codec/outsideText.h"
#include "codec/pcColour.h"

namespace {

enum State { ground, escape, escapeIntermediate, controlSequence, string, stringEscape };

// The longest parameters of a control sequence kept; a longer one is no
// sequence the renderer makes and is ignored whole.
const size_t maxSequence = 16;
// An attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink in bit
// 7: 0x07 is light grey on black, 0x70 the reverse.
const uint8_t plainAttr = 0x07;
const uint8_t noteAttr = 0x70;

void blankRow(Screen& screen, int row, uint8_t attr) {
    for (ScreenCell& cell : screen.cells[row - 1]) cell = ScreenCell{' ', attr};
}

// The PC character that shows the code point; the control range's glyphs
// (the renderer draws a cell of byte 1 as its smiley) count too.
uint8_t pcCharacter(char32_t code) {
    uint8_t ch = cp437FromUnicode(code);
    if (ch != 0) return ch;
    for (int byte = 1; byte < 32; ++byte) {
        if (cp437ToUnicode(static_cast<uint8_t>(byte)) == code) return static_cast<uint8_t>(byte);
    }
    if (cp437ToUnicode(127) == code) return 127;
    return '?';
}

// The cursor stays on the last column instead of wrapping, so further characters there overwrite
// one another and the column index never leaves the row.
void put(WatchScreen& watch, uint8_t ch) {
    Screen& s = watch.screen;
    s.cells[s.cursorRow - 1][s.cursorColumn - 1] = ScreenCell{ch, s.attr};
    if (s.cursorColumn < screenColumns) ++s.cursorColumn;
}

// There is at least one value, and an empty parameter reads as 0: ";5" gives 0 and 5. Digits stop
// counting once a value reaches 10000, so none exceeds 99999 and the int cannot overflow.
std::vector<int> parameters(const std::string& text) {
    std::vector<int> values(1, 0);
    for (char ch : text) {
        if (ch == ';') {
            values.push_back(0);
        } else if (ch >= '0' && ch <= '9' && values.back() < 10000) {
            values.back() = values.back() * 10 + (ch - '0');
        }
    }
    return values;
}

// Starts from the current attribute, so what no code names is kept. Values apply in order: 0;1;5
// makes the foreground 7, then 15, then adds blink, which packs to 0x8F. A bare m arrives as a
// single 0 and resets to 0x07.
void setGraphics(Screen& s, const std::vector<int>& values) {
    int foreground = s.attr & 15;
    int background = (s.attr >> 4) & 7;
    bool blink = (s.attr & 0x80) != 0;
    for (int value : values) {
        if (value == 0) {
            foreground = 7;
            background = 0;
            blink = false;
        } else if (value == 1) {
            foreground |= 8;
        } else if (value == 5) {
            blink = true;
        } else if (value >= 30 && value <= 37) {
            foreground = (foreground & 8) | pcColourOfAnsi(value - 30);
        } else if (value >= 90 && value <= 97) {
            foreground = 8 | pcColourOfAnsi(value - 90);
        } else if (value >= 40 && value <= 47) {
            background = pcColourOfAnsi(value - 40);
        }
    }
    s.attr = static_cast<uint8_t>(foreground | background << 4 | (blink ? 0x80 : 0));
}

// Only the renderer's own sequences do anything; every other is dropped.
void runSequence(WatchScreen& watch, char final) {
    Screen& s = watch.screen;
    const std::string& text = watch.sequence;
    bool privateMode = !text.empty() && text[0] == '?';
    // A private sequence ends here whether known or not, so ?2J is not taken for a screen clear.
    if (privateMode) {
        if (text == "?25" && (final == 'h' || final == 'l')) s.cursorVisible = final == 'h';
        return;
    }
    std::vector<int> values = parameters(text);
    switch (final) {
    case 'H':
    case 'f': {
        int row = std::clamp(values[0] == 0 ? 1 : values[0], 1, screenMaxRows);
        int column = std::clamp(values.size() > 1 && values[1] != 0 ? values[1] : 1, 1, screenColumns);
        // A move below the drawn rows is how the screen grows: a move to row 43 makes a 25-row
        // screen 43 rows high.
        if (row > s.rows) s.rows = row;
        s.cursorRow = row;
        s.cursorColumn = column;
        break;
    }
    case 'J':
        if (values[0] == 2) {
            for (int row = 1; row <= screenMaxRows; ++row) blankRow(s, row, s.attr);
            // A whole picture follows, which draws as many rows as the screen has.
            s.rows = screenMinRows;
        }
        break;
    case 'K':
        for (int column = s.cursorColumn; column <= screenColumns; ++column) {
            s.cells[s.cursorRow - 1][column - 1] = ScreenCell{' ', s.attr};
        }
        break;
    case 'm':
        setGraphics(s, values);
        break;
    default:
        break;
    }
}

void groundByte(WatchScreen& watch, uint8_t byte) {
    Screen& s = watch.screen;
    if (watch.codeBytesLeft > 0) {
        if ((byte & 0xC0) == 0x80) {
            watch.code = watch.code << 6 | (byte & 0x3F);
            // The bytes E2 96 88 start as 2, become 0x96 and end as 0x2588, the full block; only
            // the last one writes a cell.
            if (--watch.codeBytesLeft == 0) put(watch, pcCharacter(watch.code));
            return;
        }
        // A character cut short shows as one unknown character.
        watch.codeBytesLeft = 0;
        // No return follows: the byte that broke the character is still handled below, so an ESC
        // there starts its sequence.
        put(watch, '?');
    }
    if (byte == 0x1b) {
        watch.state = escape;
    } else if (byte == '\r') {
        s.cursorColumn = 1;
    } else if (byte == '\n') {
        if (s.cursorRow < s.rows) ++s.cursorRow;
    } else if (byte == '\b') {
        if (s.cursorColumn > 1) --s.cursorColumn;
    } else if (byte < 32 || byte == 127) {
        // Dropped.
    } else if (byte < 128) {
        put(watch, byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        watch.codeBytesLeft = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        watch.code = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
    } else {
        put(watch, '?');
    }
}

}  // namespace

void watchScreenStart(WatchScreen& watch) {
    Screen& s = watch.screen;
    for (int row = 1; row <= screenMaxRows; ++row) blankRow(s, row, plainAttr);
    s.rows = screenMinRows;
    s.windowLeft = 1;
    s.windowTop = 1;
    s.windowRight = screenColumns;
    s.windowBottom = screenMinRows;
    s.cursorColumn = 1;
    s.cursorRow = 1;
    s.attr = plainAttr;
    s.cursorVisible = true;
    s.bellCount = 0;
    watch.state = ground;
    watch.sequence.clear();
    watch.code = 0;
    watch.codeBytesLeft = 0;
}

void watchScreenFeed(WatchScreen& watch, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = static_cast<uint8_t>(bytes[i]);
        switch (watch.state) {
        case ground:
            groundByte(watch, byte);
            break;
        case escape:
            if (byte == '[') {
                watch.state = controlSequence;
                watch.sequence.clear();
            } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
                watch.state = string;
            } else if (byte < 32) {
                // A bare ESC: dropped, the control byte taken as it comes.
                watch.state = ground;
                groundByte(watch, byte);
            } else if (byte < 0x30) {
                watch.state = escapeIntermediate;
            } else {
                // A two-byte escape (a reset, a keypad mode): dropped whole.
                watch.state = ground;
            }
            break;
        case escapeIntermediate:
            // An escape with intermediates (a character set): dropped whole.
            if (byte < 32) {
                watch.state = ground;
                groundByte(watch, byte);
            } else if (byte >= 0x30) {
                watch.state = ground;
            }
            break;
        case controlSequence:
            if (byte >= 0x40 && byte <= 0x7E) {
                if (watch.sequence.size() <= maxSequence) runSequence(watch, static_cast<char>(byte));
                watch.state = ground;
            } else if (byte >= 0x20 && byte < 0x40) {
                // Growth stops at maxSequence + 1 characters; the one extra marks the sequence as
                // too long, so its final byte ends it without running it.
                if (watch.sequence.size() <= maxSequence) watch.sequence += static_cast<char>(byte);
                // Intermediate bytes belong to no sequence the renderer makes.
                if (byte < 0x30) watch.sequence.assign(maxSequence + 1, ' ');
            } else {
                watch.state = ground;
                // A control byte, or one above 0x7E, abandons the sequence and is handled as
                // ordinary input, so an ESC here begins a new sequence.
                groundByte(watch, byte);
            }
            break;
        case string:
            // Everything up to the string's end is dropped, however long.
            if (byte == '\a') watch.state = ground;
            if (byte == 0x1b) watch.state = stringEscape;
            break;
        case stringEscape:
            watch.state = byte == '\\' ? ground : byte == 0x1b ? stringEscape : string;
            break;
        }
    }
}

// With 25 rows drawn, a 30-row terminal gets row 26 and a 20-row one row 20. A screen already at
// screenMaxRows has no spare row, so a taller terminal gets its last row.
int watchScreenNoteRow(const WatchScreen& watch, int rows) {
    int screenRows = watch.screen.rows;
    if (rows > screenRows && screenRows < screenMaxRows) return screenRows + 1;
    return std::clamp(rows, 1, screenRows);
}

static void writeNote(Screen& view, int row, const std::string& note) {
    blankRow(view, row, noteAttr);
    std::string text = outsideTextClean(note, screenColumns - 1);
    for (size_t i = 0; i < text.size(); ++i) view.cells[row - 1][i] = ScreenCell{static_cast<uint8_t>(text[i]), noteAttr};
}

void watchScreenView(const WatchScreen& watch, int rows, const std::string& note, bool noteOver, int& top,
                     Screen& view) {
    const Screen& s = watch.screen;
    int screenRows = s.rows;
    view = s;
    int noteRow = watchScreenNoteRow(watch, rows);
    if (noteRow > screenRows) {
        view.rows = noteRow;
        // The last clear may have left its colours in this row, so it is blanked in plain ones
        // even without a note.
        blankRow(view, noteRow, plainAttr);
        if (!note.empty()) writeNote(view, noteRow, note);
        top = 1;
        return;
    }
    int shown = std::clamp(rows, 1, screenRows);
    if (shown < screenRows) {
        // The rows above the status line that the terminal has room for,
        // following the cursor.
        int gameRows = shown - 1;
        int cursor = s.cursorRow;
        // With 20 terminal rows and 25 drawn, 19 are left above the status line. From top 1, a
        // cursor on row 22 moves top to 4, which shows rows 4 to 22 with the cursor on view row
        // 19. A cursor on the status line leaves top as it was.
        if (cursor < screenRows && gameRows > 0) {
            if (cursor < top) top = cursor;
            if (cursor > top + gameRows - 1) top = cursor - gameRows + 1;
        }
        // Stops top where the row above the status line is the last one shown, at 6 in that
        // example, and pulls back a top kept from a taller screen.
        top = std::clamp(top, 1, std::max(1, screenRows - gameRows));
        for (int row = 1; row <= gameRows; ++row) {
            std::copy(std::begin(s.cells[top + row - 2]), std::end(s.cells[top + row - 2]), view.cells[row - 1]);
        }
        std::copy(std::begin(s.cells[screenRows - 1]), std::end(s.cells[screenRows - 1]), view.cells[shown - 1]);
        view.cursorRow = cursor >= screenRows || gameRows == 0 ? shown : std::clamp(cursor - top + 1, 1, gameRows);
        view.rows = shown;
    } else {
        top = 1;
    }
    if (noteOver && !note.empty()) writeNote(view, shown, note);
}
