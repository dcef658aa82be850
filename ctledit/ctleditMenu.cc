/*
 * Draws the editor's text screens and turns typed lines and keys into changes to the six values in
 * CtleditState. ctleditMenuLoop draws the menu, reads a number and passes it to ctleditEditItem,
 * over and over, until 8 or 9 ends it. Edits stay in state.values; the boolean returned tells the
 * caller whether to save them.
 */
#include "ctledit/ctleditMenu.h"

#include "codec/screen.h"
#include "codec/textUtil.h"
#include "platform/keyboard.h"

// Each label is 23 characters wide and the first is drawn on row 3. ctleditShowMenu relies on both
// when it places the values, so a label of another width would leave them out of line.
static const char* const labels[ctleditItemCount] = {
    "  1. Sysop First Name: ", "  2.  Sysop Last Name: ", "  3.         BBS Name: ",
    "  4.         BBS Type: ", "  5.          Comport: ", "  6.      Screen Type: ",
};

// 8 has always meant "keep the type": the two drop files that today's hosts
// write came later and follow it as 9 and 10.
static const int bbsTypeKeep = 8;
// Bounds the choice in ctleditBbsTypeMenu and sizes bbsTypeWords, so a new type needs this raised
// and a word added at the same number.
static const int bbsTypeLast = 10;

static const char* const bbsTypeEntries[] = {
    "   1. RBBS ",    "   2. Quick  ",  "   3. PCB12  ", "   4. WWIV ",       "   5. Phoenix ",
    "   6. Wildcat ", "   7. PCB14 ",   "   9. DOOR32.SYS ", "  10. DOOR.SYS ",
};

// The words the door's reader accepts, by number on the BBS type menu.
static const char* const bbsTypeWords[bbsTypeLast + 1] = {
    nullptr, "RBBS", "QUICK", "PCB12", "WWIV", "PHOENIX", "WILDCAT", "PCB14", nullptr, "DOOR32", "DOORSYS",
};

// What a figure too large for 32 bits stands for: no menu's choice.
static const int numberCeiling = 1000000;

static void writeLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

// One key; an extended key's scan code is taken with it.
static uint8_t readKey() {
    uint8_t key = keyboardReadKey();
    // Left unread, the scan code would come back as the next key and might pass for a Y or N
    // answer.
    if (key == 0) keyboardReadKey();
    return key;
}

static int readNumber() { return ctleditNumberFromLine(keyboardReadLine(ctleditMaxLineLength)); }

int ctleditNumberFromLine(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    // The npos test has to come first, because substr at npos throws on an empty or all-blank
    // line. "  9" gives 9, "9a" gives -1.
    if (start == std::string::npos || !textIsDigits(text.substr(start))) return ctleditNoChoice;
    int error = 0;
    int32_t number = numberFromText(text, error);
    // Digits too many for 32 bits are still no menu's number, never a
    // wrapped one.
    return error == 0 ? number : numberCeiling;
}

void ctleditTitleScreen() {
    screenClearWindow();
    screenGotoXY(5, 5);
    screenNewLine();
    writeLine("                              Quorvane Computer Systems ");
    writeLine("");
    writeLine("                                 Control File Editor ");
    writeLine("");
    writeLine("                               Clayvorantis Door Setup ");
    writeLine("");
    writeLine("         Press any key ");
    readKey();
}

void ctleditShowMenu(CtleditState& state) {
    screenClearWindow();
    writeLine("");
    writeLine("");
    for (const char* label : labels) writeLine(label);
    writeLine("");
    writeLine("  8.  No CHANGES ");
    writeLine("  9.  SAVE CHANGES ");
    for (int item = 0; item < ctleditItemCount; ++item) {
        screenGotoXY(23, item + 3);
        std::string& value = state.values[item];
        // The blank falls on the label's last column, 23, so the text itself starts at 24. It is
        // stored in the state, so the next redraw finds it and adds no second one: "RBBS" becomes
        // " RBBS" once. An empty value becomes a single blank.
        if (value.empty() || value[0] != ' ') value = std::string(1, ' ') + value;
        screenWriteText(value);
    }
    screenGotoXY(1, 15);
}

void ctleditBbsTypeMenu(CtleditState& state) {
    int choice;
    do {
        screenClearWindow();
        writeLine("");
        for (const char* entry : bbsTypeEntries) writeLine(entry);
        writeLine("");
        screenWriteText("Enter BBS Type: ");
        choice = readNumber();
    } while (choice < 1 || choice > bbsTypeLast);
    // The word for 8 is a null pointer, which must not be assigned to a string, so the test guards
    // the lookup. 2 stores QUICK, 9 stores DOOR32.
    if (choice != bbsTypeKeep) state.values[3] = bbsTypeWords[choice];
}

static void readValue(CtleditState& state, int item, const char* prompt) {
    screenWriteText(prompt);
    // Items count from 1 and values from 0. The typed line replaces the old value whole, so an
    // empty line clears it.
    state.values[item - 1] = keyboardReadLine(ctleditMaxLineLength);
}

void ctleditEditItem(CtleditState& state, int item) {
    switch (item) {
    case 1:
        readValue(state, 1, "Enter Sysop First Name: ");
        break;
    case 2:
        readValue(state, 2, "Enter Sysop Last Name: ");
        break;
    case 3:
        readValue(state, 3, "Enter BBS Name: ");
        break;
    case 4:
        ctleditBbsTypeMenu(state);
        break;
    case 5:
        readValue(state, 5, "What Com port does your BBS use: ");
        break;
    case 6: {
        screenWriteText("Are you running a monochrome monitor (y/n) ");
        uint8_t key;
        do {
            key = readKey();
            // Small letters lie 32 above capitals: 'y' is 121 and becomes 89, 'Y'.
            if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
        } while (key != 'Y' && key != 'N');
        state.values[5] = (key == 'Y') ? "MONO" : "COLOR";
        break;
    }
    // Numbers with no item, such as 0, 7 or ctleditNoChoice, change nothing, and the menu is
    // simply drawn again.
    default:
        break;
    }
}

bool ctleditMenuLoop(CtleditState& state) {
    for (;;) {
        ctleditShowMenu(state);
        screenGotoXY(3, 15);
        screenNewLine();
        screenWriteText(" Which number to edit: ");
        int choice = readNumber();
        if (choice == 9) return true;
        if (choice == 8) return false;
        ctleditEditItem(state, choice);
    }
}
