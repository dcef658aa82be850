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

static bool ansiInSequence = false;
static bool ansiLastWasEsc = false;
static std::string ansiText;
static bool ansiBold = false;
static bool ansiBlink = false;
static int ansiForeground = 0;
static int ansiSavedColumn = 0;
static int ansiSavedRow = 0;

// What the codes of one m or J sequence did.
static bool resetSeen = false;
static bool attributeTouched = false;
static bool foregroundGiven = false;
static bool backgroundGiven = false;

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
        ansiBold = false;
        ansiBlink = false;
        resetSeen = true;
        attributeTouched = true;
    } else if (n == 1) {
        ansiBold = true;
    } else if (n == 2) {
        screenClearWindow();
        attributeTouched = true;
    } else if (n == 5) {
        ansiBlink = true;
        attributeTouched = true;
    } else if (n >= 30 && n <= 37) {
        int i = n - 30;
        ansiForeground = i;
        int colour = ansiBold ? ansiBrightColor(i) : ansiNormalColor(i);
        screenSetForeground(ansiBlink ? colour + 128 : colour);
        foregroundGiven = true;
        attributeTouched = true;
    } else if (n >= 40 && n <= 47) {
        screenSetBackground(ansiNormalColor(n - 40));
        backgroundGiven = true;
        attributeTouched = true;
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

    if (resetSeen) {
        if (!foregroundGiven && !backgroundGiven) {
            screenSetForeground(7);
            screenSetBackground(0);
            ansiForeground = 7;
        }
        if (backgroundGiven && !foregroundGiven) {
            screenSetForeground(7);
            ansiForeground = 7;
        }
        if (ansiBold && !foregroundGiven) screenSetForeground(ansiBrightColor(ansiForeground));
        if (ansiBlink && !foregroundGiven) screenSetForeground(ansiNormalColor(ansiForeground) + 128);
        if (ansiBlink && ansiBold && !foregroundGiven) {
            screenSetForeground(ansiBrightColor(ansiForeground) + 128);
        }
        if (foregroundGiven && !backgroundGiven) screenSetBackground(0);
    }
    if (!attributeTouched) screenSetForeground(ansiBrightColor(ansiForeground));
    if (ansiBold && !foregroundGiven) screenSetForeground(ansiBrightColor(ansiForeground));
    resetSeen = false;
    attributeTouched = false;
    foregroundGiven = false;
    backgroundGiven = false;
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
        screenGotoXY(ansiSavedColumn, ansiSavedRow);
        break;
    case 's':
        ansiSavedColumn = column;
        ansiSavedRow = row;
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
    if (ch != '[' && ansiLastWasEsc) {
        ansiInSequence = false;
        ansiText.clear();
        ansiBold = false;
        ansiBlink = false;
    } else {
        ansiLastWasEsc = false;
    }
    if (ch == 27) {
        ansiInSequence = true;
        ansiLastWasEsc = true;
    }
    if (ansiInSequence) {
        if (ansiText.size() < ansiTextLimit) ansiText += static_cast<char>(ch);
    } else {
        screenWriteChar(ch);
    }
    if (ch == 13 && ansiInSequence) {
        ansiInSequence = false;
        ansiText.clear();
    }
    if (isFinal(ch) && ansiInSequence) {
        ansiInSequence = false;
        ansiRunSequence(ansiText);
        ansiText.clear();
    }
}

void ansiDriverStartup() {
    screenWriteText(" ANSI-BBS driver routines installed.");
    screenNewLine();
    screenWriteText(" Local ANSI interpreter 1.0: colours, cursor moves, screen clear.");
    screenNewLine();
    screenWriteText(" Music strings enabled.");
    screenNewLine();
    ansiInSequence = false;
    musicReset();
    speakerStart();
}
