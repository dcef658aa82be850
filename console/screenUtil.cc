#include "console/screenUtil.h"

#include "platform/screen.h"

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
    screenGotoXY(saveArea.column, saveArea.row);
}

void setLines43() { screenSetRows(43); }
void setLines25() { screenSetRows(25); }
