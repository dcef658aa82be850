// The sysop's local keyboard. An ordinary key arrives as its character; an
// extended key (cursor, function and Alt keys) as the byte 0 followed, on the
// next read, by its PC scan code (up 72, down 80, left 75, right 77, F1 59,
// Alt-C 46, Alt-D 32, Alt-F 33, Alt-H 35, Alt-I 23, ...). A lone ESC key is ESC.
#pragma once

#include <cstdint>
#include <string>

// True when a key is waiting; never waits and consumes nothing.
bool keyboardKeyWaiting();
// The moment the first waiting key came in, on the monotonic clock (-1 when
// none waits); never waits and consumes nothing. With the caller's
// lineByteArrivedMicros it puts keys from both sides in the order they came.
int64_t keyboardKeyArrivedMicros();
// Waits for one key and returns it, without echo. Without a keyboard (no
// terminal) it never returns a key: the program ends on a signal instead.
uint8_t keyboardReadKey();
// Reads a line ended by Enter with echo on the local screen and backspace
// editing; at most maxLength characters are kept. Control keys (other than
// backspace and Enter) and extended keys are left out of the line.
std::string keyboardReadLine(size_t maxLength = 255);
