/*
 * Copies 25 rows of localScreen to one static save area and back, and switches the local screen
 * between 43 and 25 rows. The row switch goes setLines43, fitLinesToTerminal, setLines25, tied
 * together by terminalRowsChanged.
 */
#include "console/screenUtil.h"

#include "codec/screen.h"
#include "platform/terminal.h"

struct ScreenSaveArea {
    ScreenCell cells[25][screenColumns];
    int column, row;
};

static ScreenSaveArea saveArea;

void hideCursor() { screenHideCursor(); }
void showCursor() { screenShowCursor(); }

void saveLocalScreen() {
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            saveArea.cells[row][column] = localScreen.cells[row][column];
        }
    }
    saveArea.column = screenWhereX();
    saveArea.row = screenWhereY();
}

void restoreLocalScreen() {
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            localScreen.cells[row][column] = saveArea.cells[row][column];
        }
    }
    // The saved position is relative to a window, so the window in force at the save must be in
    // force again here.
    screenGotoXY(saveArea.column, saveArea.row);
}

// Whether this run changed the rows the terminal shows.
static bool terminalRowsChanged = false;

void setLines43() {
    screenSetRows(43);
    terminalRowsChanged = false;
}

int fitLinesToTerminal() {
    int wanted = localScreen.rows;
    int shown = terminalRows();
    if (shown <= 0 || shown >= wanted) return wanted;
    int nowShown = terminalRequestRows(wanted);
    // With 43 rows wanted and 25 shown, an answer of 30 sets the flag and cuts the screen to 30;
    // an answer of 25 leaves the flag alone.
    if (nowShown != shown) terminalRowsChanged = true;
    if (nowShown > 0 && nowShown < wanted) screenSetRows(nowShown);
    return localScreen.rows;
}

void setLines25() {
    // A terminal whose rows this run did not change is not asked to resize.
    if (terminalRowsChanged && terminalRows() != 25) terminalRequestRows(25);
    terminalRowsChanged = false;
    screenSetRows(25);
}
