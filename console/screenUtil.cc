#include "console/screenUtil.h"

#include "codec/screen.h"
#include "platform/terminal.h"

// The utilities' state: the screen a sysop's screen saved to give back,
// and whether this run changed the rows the terminal shows.
struct ScreenUtilities {
    ScreenCell savedCells[25][screenColumns];
    int savedColumn, savedRow;
    bool terminalRowsChanged;
};

static ScreenUtilities screenUtilities;

void hideCursor() { screenHideCursor(); }
void showCursor() { screenShowCursor(); }

void saveLocalScreen() {
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            screenUtilities.savedCells[row][column] = localScreen.cells[row][column];
        }
    }
    screenUtilities.savedColumn = screenWhereX();
    screenUtilities.savedRow = screenWhereY();
}

void restoreLocalScreen() {
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            localScreen.cells[row][column] = screenUtilities.savedCells[row][column];
        }
    }
    screenGotoXY(screenUtilities.savedColumn, screenUtilities.savedRow);
}

void setLines43() {
    screenSetRows(43);
    screenUtilities.terminalRowsChanged = false;
}

int fitLinesToTerminal() {
    int wanted = localScreen.rows;
    int shown = terminalRows();
    if (shown <= 0 || shown >= wanted) return wanted;
    int nowShown = terminalRequestRows(wanted);
    if (nowShown != shown) screenUtilities.terminalRowsChanged = true;
    if (nowShown > 0 && nowShown < wanted) screenSetRows(nowShown);
    return localScreen.rows;
}

void setLines25() {
    if (screenUtilities.terminalRowsChanged && terminalRows() != 25) terminalRequestRows(25);
    screenUtilities.terminalRowsChanged = false;
    screenSetRows(25);
}
