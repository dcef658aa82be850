#include "door/startup/doorTerminal.h"

#include "codec/screen.h"
#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "platform/terminal.h"
#include "program/programFail.h"

[[noreturn]] static void refuse(const std::string& reason) {
    doorLogError(reason);
    programFail("rangedoor", reason, exitNoTerminal);
}

void doorRequireLocalTerminal(const std::string& parameter) {
    if (!terminalPresent()) {
        refuse("a local game (" + parameter + ") is played on a terminal, and there is none (the program has no "
               "controlling terminal)");
    }
    int rows = terminalRows();
    int columns = terminalColumns();
    // A terminal whose size is not known (0) is taken as large enough.
    if (rows > 0 && (rows < terminalMinRows || columns < terminalMinColumns)) {
        refuse("a local game (" + parameter + ") needs a terminal of at least " + std::to_string(terminalMinColumns) +
               " columns and " + std::to_string(terminalMinRows) + " rows; this one shows " +
               std::to_string(columns) + "x" + std::to_string(rows));
    }
}

int doorTerminalFitRows() {
    int shown = terminalRows();
    if (shown <= 0) return 0;
    // A terminal that shows fewer rows than the game needs gets a note in
    // place of the screen (see terminal.h); the screen keeps its rows for the
    // moment it is made larger.
    return shown >= screenMinRows && shown < localScreen.rows ? shown : localScreen.rows;
}
