#include "door/io/doorChat.h"

#include <string>

#include "codec/screen.h"
#include "door/io/doorInput.h"
#include "door/io/doorOutput.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"

enum ChatColour { chatOpening = 12, chatSysop = 9, chatCaller = 14 };

// The local cursor column beyond which a chat line is full.
static const int chatLineEnd = 75;

void doorChat() {
    DoorActivity before = doorSysopScreenBegin("chat");
    doorWriteLine("");
    doorSetForeground(chatOpening);
    doorWriteLine("Chat mode enabled. ESC exits.");
    doorSetForeground(chatSysop);
    bool previousFromCaller = false;
    int wordColumn = 0;
    std::string word;
    for (;;) {
        uint8_t ch = doorGetKey();
        // ESC ends the chat and is not echoed: a bare ESC would start an
        // escape sequence on the caller's terminal, which would then take
        // the colour change that follows for text.
        if (ch == 27) break;
        bool fromCaller = doorState.remoteKeySeen;
        if (fromCaller != previousFromCaller) {
            doorSetForeground(fromCaller ? chatCaller : chatSysop);
            previousFromCaller = fromCaller;
        }
        doorWrite(std::string(1, static_cast<char>(ch)));
        if (ch == 8) {
            doorWrite(" \b");
            if (!word.empty()) word.pop_back();
        } else if (ch == 13) {
            doorWrite("\n");
            wordColumn = 0;
            word.clear();
        } else if (ch == ' ') {
            wordColumn = screenWhereX();
            word.clear();
        } else {
            word += static_cast<char>(ch);
        }
        if (screenWhereX() > chatLineEnd) {
            // The line is full: the unfinished word moves to the next line
            // on both screens.
            if (wordColumn != 0) {
                while (screenWhereX() > wordColumn) doorWrite("\b \b");
                doorWriteLine("");
                doorWrite(word);
            } else {
                doorWriteLine("");
            }
        }
    }
    doorSetForeground(doorState.normalForeground);
    doorSysopScreenEnd(before);
}
