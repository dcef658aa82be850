#include "console/ansiLocal.h"

#include <string>

#include "codec/pcColour.h"
#include "codec/screen.h"
#include "console/music.h"
#include "platform/speaker.h"

// PC colours of the ANSI colour numbers 0-7, normal and bright.
static int ansiNormalColor(int ansi) { return pcColourOfAnsi(ansi); }
static int ansiBrightColor(int ansi) { return pcColourOfAnsi(ansi) + 8; }

static const size_t ansiTextLimit = 255;
// The interpreter takes the screen to have 25 rows and 80 columns for moves.
static const int ansiRows = 25;
static const int ansiColumns = 80;

// The interpreter's state between characters: where it is in a sequence
// and the attributes the sequences so far have set.
struct AnsiInterpreter {
    bool inSequence;
    bool lastWasEsc;
    std::string text;  // the sequence so far
    bool bold;
    bool blink;
    int foreground;
    int savedColumn;
    int savedRow;
    // What the codes of one m or J sequence did.
    bool resetSeen;
    bool attributeTouched;
    bool foregroundGiven;
    bool backgroundGiven;
};

static AnsiInterpreter ansi;

// Character at a position counted from 1; positions outside the text read
// as a blank.
static char at(const std::string& text, size_t position) {
    return (position >= 1 && position <= text.size()) ? text[position - 1] : ' ';
}

static bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// A parameter: one digit at the position, joined by a second one directly
// after it; a third digit is not part of it. Gives the count of digits read.
static int numberAt(const std::string& text, size_t position, int& value) {
    if (!isDigit(at(text, position))) return 0;
    value = at(text, position) - '0';
    if (!isDigit(at(text, position + 1))) return 1;
    value = value * 10 + (at(text, position + 1) - '0');
    return 2;
}

static void ansiApplyCode(int n) {
    if (n == 0) {
        ansi.bold = false;
        ansi.blink = false;
        ansi.resetSeen = true;
        ansi.attributeTouched = true;
    } else if (n == 1) {
        ansi.bold = true;
    } else if (n == 2) {
        screenClearWindow();
        ansi.attributeTouched = true;
    } else if (n == 5) {
        ansi.blink = true;
        ansi.attributeTouched = true;
    } else if (n >= 30 && n <= 37) {
        int i = n - 30;
        ansi.foreground = i;
        int colour = ansi.bold ? ansiBrightColor(i) : ansiNormalColor(i);
        screenSetForeground(ansi.blink ? colour + 128 : colour);
        ansi.foregroundGiven = true;
        ansi.attributeTouched = true;
    } else if (n >= 40 && n <= 47) {
        screenSetBackground(ansiNormalColor(n - 40));
        ansi.backgroundGiven = true;
        ansi.attributeTouched = true;
    }
}

// The codes of an m or J sequence, then the attribute that follows from the
// reset, bold and blink. Each step sets the attribute itself, so a later one
// overrides an earlier.
static void runCodes(const std::string& text) {
    size_t position = 3;
    do {
        int n = 0;
        if (numberAt(text, position, n) > 0) {
            ansiApplyCode(n);
            ++position;
        }
        ++position;
    } while (position < text.size());

    if (ansi.resetSeen) {
        if (!ansi.foregroundGiven && !ansi.backgroundGiven) {
            screenSetForeground(7);
            screenSetBackground(0);
            ansi.foreground = 7;
        }
        if (ansi.backgroundGiven && !ansi.foregroundGiven) {
            screenSetForeground(7);
            ansi.foreground = 7;
        }
        if (ansi.bold && !ansi.foregroundGiven) screenSetForeground(ansiBrightColor(ansi.foreground));
        if (ansi.blink && !ansi.foregroundGiven) screenSetForeground(ansiNormalColor(ansi.foreground) + 128);
        if (ansi.blink && ansi.bold && !ansi.foregroundGiven) {
            screenSetForeground(ansiBrightColor(ansi.foreground) + 128);
        }
        if (ansi.foregroundGiven && !ansi.backgroundGiven) screenSetBackground(0);
    }
    if (!ansi.attributeTouched) screenSetForeground(ansiBrightColor(ansi.foreground));
    if (ansi.bold && !ansi.foregroundGiven) screenSetForeground(ansiBrightColor(ansi.foreground));
    ansi.resetSeen = false;
    ansi.attributeTouched = false;
    ansi.foregroundGiven = false;
    ansi.backgroundGiven = false;
}

// The count of a cursor move (A, B, C, D): the number at position 3, 1
// without one.
static int moveCount(const std::string& text) {
    int count = 1;
    numberAt(text, 3, count);
    return count;
}

// Row at position 3; the column follows the row's digits and its separator,
// when that position lies before the final character.
static void gotoPosition(const std::string& text) {
    int row = 1;
    int rowDigits = numberAt(text, 3, row);
    size_t columnPosition = rowDigits == 0 ? 4 : 3 + rowDigits + 1;
    int column = 1;
    if (columnPosition < text.size()) numberAt(text, columnPosition, column);
    screenGotoXY(column, row);
}

static void ansiRunSequence(const std::string& text) {
    int column = screenWhereX();
    int row = screenWhereY();
    int count = moveCount(text);
    switch (text.back()) {
    case 'u':
        screenGotoXY(ansi.savedColumn, ansi.savedRow);
        break;
    case 's':
        ansi.savedColumn = column;
        ansi.savedRow = row;
        break;
    case 'm':
    case 'J':
        runCodes(text);
        break;
    case 14:
        musicPlay(text.substr(2, text.size() - 3));
        break;
    case 'C':
        if (column + count <= ansiColumns) screenGotoXY(column + count, row);
        break;
    case 'D':
        if (column - count >= 1) screenGotoXY(column - count, row);
        break;
    case 'A':
        if (row - count >= 1) screenGotoXY(column, row - count);
        break;
    case 'B':
        if (row + count <= ansiRows) screenGotoXY(column, row + count);
        break;
    case 'H':
    case 'f':
        gotoPosition(text);
        break;
    default:
        // Only a sequence cut at its length limit ends otherwise; it is shown
        // as it stands.
        screenWriteText(text);
        screenNewLine();
        break;
    }
}

static bool isFinal(uint8_t ch) {
    switch (ch) {
    case 14: case 'A': case 'B': case 'C': case 'D': case 'H': case 'J':
    case 'f': case 'm': case 's': case 'u':
        return true;
    default:
        return false;
    }
}

void ansiLocalPutChar(uint8_t ch) {
    if (ch == 12) {
        screenClearWindow();
        return;
    }
    if (ch == 9) {
        // To the next column that is a multiple of 8; at most 8 blanks, so a
        // narrow window cannot hold the writing for ever.
        screenWriteChar(' ');
        for (int written = 1; written < 8 && screenWhereX() % 8 != 0; ++written) screenWriteChar(' ');
        return;
    }
    if (ch != '[' && ansi.lastWasEsc) {
        ansi.inSequence = false;
        ansi.text.clear();
        ansi.bold = false;
        ansi.blink = false;
    } else {
        ansi.lastWasEsc = false;
    }
    if (ch == 27) {
        ansi.inSequence = true;
        ansi.lastWasEsc = true;
    }
    if (ansi.inSequence) {
        if (ansi.text.size() < ansiTextLimit) ansi.text += static_cast<char>(ch);
    } else {
        screenWriteChar(ch);
    }
    if (ch == 13 && ansi.inSequence) {
        ansi.inSequence = false;
        ansi.text.clear();
    }
    if (isFinal(ch) && ansi.inSequence) {
        ansi.inSequence = false;
        ansiRunSequence(ansi.text);
        ansi.text.clear();
    }
}

void ansiDriverStartup() {
    screenWriteText(" ANSI-BBS driver routines installed.");
    screenNewLine();
    screenWriteText(" Local ANSI interpreter 1.0: colours, cursor moves, screen clear.");
    screenNewLine();
    screenWriteText(" Music strings enabled.");
    screenNewLine();
    ansi.inSequence = false;
    musicReset();
    speakerStart();
}
