// Draws the local screen on a terminal: a pure function from the screen last
// drawn and the screen now to the bytes that bring the terminal from one to
// the other (cursor moves, colour changes, UTF-8 glyphs of the PC character
// set), so that only changed cells are sent.
#pragma once

#include <string>

#include "codec/screen.h"

struct RenderState {
    Screen drawn;          // what the terminal shows now
    bool valid;            // false: the next render draws everything
    int terminalRows;      // the terminal's size; cells outside are not drawn
    int terminalColumns;
    uint32_t bellsSounded;
};

// Appends to out what brings the terminal from state.drawn to now, and
// records now as drawn.
void screenRender(RenderState& state, const Screen& now, std::string& out);

// What a terminal of the given size, too small for the screen (fewer than
// 80 columns or 24 rows), shows in its place: a note that says so, its
// words wrapped to the width and cut to the rows. Appends it to out and
// gives the row it ends on.
int screenRenderTooSmall(int columns, int rows, std::string& out);
