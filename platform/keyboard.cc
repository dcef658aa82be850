#include "platform/keyboard.h"

#include "platform/screen.h"
#include "platform/terminal.h"

// Control keys and extended keys put nothing into the line: what is typed
// here goes into DOS text files, where a Ctrl-Z would end the file and a CR or
// LF split the line when it is read back.
std::string keyboardReadLine(size_t maxLength) {
    std::string line;
    for (;;) {
        uint8_t key = keyboardReadKey();
        if (key == 13) break;
        if (key == 0) {
            keyboardReadKey();  // the scan code of an extended key
        } else if (key == 8) {
            if (!line.empty()) {
                line.pop_back();
                screenWriteText("\b \b");
            }
        } else if (key >= 32 && key != 127 && line.size() < maxLength) {
            line += static_cast<char>(key);
            screenWriteChar(key);
        }
        terminalFlush();
    }
    screenNewLine();
    terminalFlush();
    return line;
}
