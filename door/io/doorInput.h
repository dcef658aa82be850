// Input from the caller and the sysop's local keyboard, merged into one
// stream of characters.
#pragma once

#include <cstdint>

// Waits for one character from either side; never 0 or 1.
uint8_t doorGetKey();
// True when a character is waiting from the caller or the local keyboard;
// never waits and consumes nothing.
bool doorKeyPressed();
uint8_t doorWaitChar();

// Sleeps until a character may be waiting from either side or the monotonic
// clock reaches deadlineMicros (negative: no deadline). Used by waits that
// poll doorKeyPressed, so that they cost nothing while nobody types.
void doorSleepUntilInput(int64_t deadlineMicros);
