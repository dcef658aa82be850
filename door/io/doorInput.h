// Input from the caller and the sysop's local keyboard, merged into one
// stream of characters.
#pragma once

#include <cstdint>
#include <string>

// Waits for one character from either side; never 0 or 1.
uint8_t doorGetKey();
// True when a character is waiting from the caller or the local keyboard;
// never waits and consumes nothing.
bool doorKeyPressed();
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
std::string doorLineEditFinish(DoorLineEdit& edit);
uint8_t doorWaitChar();
uint8_t doorGetEditKey();
std::string nextStackedCommand();

// Sleeps until a character may be waiting from either side or the monotonic
// clock reaches deadlineMicros (negative: no deadline). Used by waits that
// poll doorKeyPressed, so that they cost nothing while nobody types.
void doorSleepUntilInput(int64_t deadlineMicros);
