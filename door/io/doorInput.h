// Input from the caller and the sysop's local keyboard, merged into one
// stream of characters.
#pragma once

#include <cstdint>

// Waits for one character from either side; never 0 or 1.
uint8_t doorGetKey();
// True when a character is waiting from the caller or the local keyboard;
// never waits and consumes nothing.
bool doorKeyPressed();
// The earlier character of the two sides, waiting for one; a sysop's key is
// carried out on the way.
uint8_t doorWaitChar();
// The key waiting from either side, without waiting for one: 0 when none
// waits, or when what waited gives the game no key (F5, Home, an unknown
// sequence, a sysop's key), which is taken and dropped.
uint8_t doorTakeKey();
// Takes and drops every key typed ahead.
void doorDropTypedAhead();

// Sleeps until a character may be waiting from either side or the monotonic
// clock reaches deadlineMicros (negative: no deadline). Used by waits that
// poll doorKeyPressed, so that they cost nothing while nobody types.
void doorSleepUntilInput(int64_t deadlineMicros);
