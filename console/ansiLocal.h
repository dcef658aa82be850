// The local ANSI interpreter: shows the local echo of an ANSI caller's text
// on the local screen, carrying out cursor moves, cursor save and restore,
// colours, the clear and music sequences. It takes one character at a time
// and keeps its state between calls, so a sequence may be split anywhere.
#pragma once

#include <cstdint>

void ansiLocalPutChar(uint8_t ch);
// Writes the interpreter's banner on the local screen and sets the music
// defaults; run once at program start.
void ansiDriverStartup();
