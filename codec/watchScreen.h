// The watcher's own copy of a node's screen. The door's output frames are
// read into it as the screen renderer writes them (cursor moves, colours,
// clearing, the PC's characters in UTF-8, the cursor shown or hidden), and only the picture made from it reaches the sysop's terminal,
// through the screen renderer again. Whatever else a frame holds (OSC, DCS,
// APC, PM and SOS strings, a bare ESC, other sequences, control bytes other
// than CR, LF and BS, bells included) changes nothing, so a socket that is
// not a door's cannot set the terminal's title, write its clipboard, ring
// it or answer for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/screen.h"

struct WatchScreen {
    Screen screen;           // the node's screen; rows: the rows drawn (25 to 43)
    int state;               // where in a sequence the bytes are
    std::string sequence;    // a control sequence's parameters so far (bounded)
    char32_t code;           // a UTF-8 character so far
    int codeBytesLeft;
};

void watchScreenStart(WatchScreen& watch);
void watchScreenFeed(WatchScreen& watch, const char* bytes, size_t count);

// What a terminal of rows x columns shows of it: the screen whole when it
// has room, else its top rows that hold the cursor (top is kept between
// calls, so the picture moves only when the cursor leaves it) with the
// screen's last row, the status line, on the terminal's last row. A note
// goes on the row below the screen when the terminal has one; otherwise,
// while noteOver is set, over the last row, which it gives back once it is
// over.
void watchScreenView(const WatchScreen& watch, int rows, const std::string& note, bool noteOver, int& top,
                     Screen& view);
// The terminal row of the note: below the screen, or the last row.
int watchScreenNoteRow(const WatchScreen& watch, int rows);
