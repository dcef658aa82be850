// The caller's line editing: a line typed with its echo and Backspace, and
// the commands a line of several stacks for the prompts that follow.
#pragma once

#include <cstdint>
#include <string>

// An edited line ended by Enter, without its CR.
std::string doorReadLine();
// The same line read one key at a time, for a wait that looks at the clock
// between keys: start (a command stacked by an earlier line answers at once,
// done), take keys until done, finish (the line end, and the commands of a
// stacked line kept for the prompts that follow).
struct DoorLineEdit {
    std::string line;
    bool done;
    bool fromStack;
};
DoorLineEdit doorLineEditStart();
void doorLineEditKey(DoorLineEdit& edit);
// The same with a key already taken (by an idle-guarded wait).
void doorLineEditTake(DoorLineEdit& edit, uint8_t key);
std::string doorLineEditFinish(DoorLineEdit& edit);
// A key for a line: DEL is Backspace, and a key no line holds shows as ".".
uint8_t doorGetEditKey();
uint8_t doorEditKeyOf(uint8_t key);
// The next of the stacked commands, "" when none is left.
std::string nextStackedCommand();
