#include "door/io/doorLineEdit.h"

#include "codec/outsideText.h"
#include "door/io/doorInput.h"
#include "door/io/doorOutput.h"
#include "door/state/doorState.h"

uint8_t doorGetEditKey() { return doorEditKeyOf(doorGetKey()); }

uint8_t doorEditKeyOf(uint8_t ch) {
    // DEL is the Backspace key of most of today's terminals.
    if (ch == 127) ch = 8;
    bool passes = ch == 8 || ch == 9 || ch == 13 || (ch >= 32 && ch <= 126);
    return passes ? ch : '.';
}

std::string nextStackedCommand() {
    std::string& stacked = doorState.stackedInput;
    if (stacked.empty()) return "";
    size_t semicolon = stacked.find(';');
    std::string command = stacked.substr(0, semicolon);
    stacked = semicolon == std::string::npos ? "" : stacked.substr(semicolon + 1);
    return command;
}

DoorLineEdit doorLineEditStart() {
    doorState.linesSinceMore = 1;
    DoorLineEdit edit = {nextStackedCommand(), false, false};
    if (!edit.line.empty()) {
        doorWrite(edit.line);
        edit.done = true;
        edit.fromStack = true;
    }
    return edit;
}

// Typing goes on past the line's 255 characters, but what is not kept is not
// echoed either, so the caller sees exactly the line the door reads.
void doorLineEditKey(DoorLineEdit& edit) { doorLineEditTake(edit, doorGetKey()); }

void doorLineEditTake(DoorLineEdit& edit, uint8_t key) {
    uint8_t ch = doorEditKeyOf(key);
    if (ch == 13) {
        edit.done = true;
    } else if (ch == 8) {
        if (!edit.line.empty()) {
            edit.line.pop_back();
            doorWrite("\b \b");
        }
    } else if (edit.line.size() < doorTextWidth) {
        edit.line += static_cast<char>(ch);
        doorWrite(std::string(1, static_cast<char>(ch)));
    }
}

std::string doorLineEditFinish(DoorLineEdit& edit) {
    std::string line = edit.line;
    // A typed line of several commands: the first is the answer, the rest
    // answer the prompts that follow.
    if (!edit.fromStack && line.find(';') != std::string::npos && doorState.stackingAllowed) {
        doorState.stackedInput = line;
        line = nextStackedCommand();
    }
    doorWriteLine("");
    // What the door keeps of a typed line is cleaned as all outside text is.
    return outsideTextClean(line, doorTextWidth);
}

std::string doorReadLine() {
    DoorLineEdit edit = doorLineEditStart();
    while (!edit.done) doorLineEditKey(edit);
    return doorLineEditFinish(edit);
}
