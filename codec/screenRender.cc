/*
 * Compares the new screen with the one kept in RenderState and appends control sequences and UTF-8
 * for the cells that differ. screenRender tracks where the terminal's cursor stands and which
 * attribute is set, to leave out moves and colour codes that would change nothing. The same state
 * must be passed from call to call; screenRenderTooSmall writes over the terminal without touching
 * it, so valid must be cleared before the next screenRender.
 */
#include "codec/screenRender.h"

#include <algorithm>

#include "codec/cp437.h"
#include "codec/pcColour.h"

static void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row);
    out += ';';
    out += std::to_string(column);
    out += 'H';
}

// Sets the whole attribute at once (reset first), so nothing of the one before
// lingers: blink, bright foreground as 90-97, background 40-47.
static void setAttribute(std::string& out, uint8_t attr) {
    int foreground = attr & 15;
    int background = (attr >> 4) & 7;
    out += "\x1b[0;";
    if (attr & 0x80) out += "5;";
    // For 0x1E, foreground 14 gives 90 + 3 and background 1 gives 40 + 4, so the codes are
    // 0;93;44.
    out += std::to_string((foreground < 8 ? 30 : 90) + ansiColourOfPc(foreground));
    out += ';';
    out += std::to_string(40 + ansiColourOfPc(background));
    out += 'm';
}

void screenRender(RenderState& state, const Screen& now, std::string& out) {
    int rows = std::clamp(std::min(now.rows, state.terminalRows), 0, screenMaxRows);
    int columns = std::clamp(std::min(screenColumns, state.terminalColumns), 0, screenColumns);
    // A change of the screen's rows redraws everything, so that no rows of the
    // taller screen stay behind.
    bool full = !state.valid || state.drawn.rows != now.rows;

    // The terminal's cursor (row 0: not known, as after writing in the last
    // column) and its attribute (-1: not known, so the first cell drawn sets it).
    int cursorRow = 0;
    int cursorColumn = 0;
    int attr = -1;
    if (full) {
        // Colours are reset before the clear, since many terminals fill a cleared screen with the
        // current background.
        out += "\x1b[0m\x1b[H\x1b[2J";
        cursorRow = 1;
        cursorColumn = 1;
    } else if (rows > 0 && columns > 0) {
        cursorRow = std::clamp(state.drawn.cursorRow, 1, rows);
        cursorColumn = std::clamp(state.drawn.cursorColumn, 1, columns);
    }

    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const ScreenCell& cell = now.cells[row - 1][column - 1];
            const ScreenCell& old = state.drawn.cells[row - 1][column - 1];
            if (!full && cell.ch == old.ch && cell.attr == old.attr) continue;
            if (cursorRow != row || cursorColumn != column) moveTo(out, row, column);
            if (attr != cell.attr) {
                setAttribute(out, cell.attr);
                attr = cell.attr;
            }
            cp437AppendUtf8(cell.ch, out);
            cursorRow = row;
            cursorColumn = column + 1;
            // Terminals differ on whether a glyph in the last column wraps at once, so the next
            // cell drawn gets a full move.
            if (column >= state.terminalColumns) cursorRow = 0;
        }
    }

    if (rows > 0 && columns > 0) {
        int row = std::clamp(now.cursorRow, 1, rows);
        int column = std::clamp(now.cursorColumn, 1, columns);
        if (cursorRow != row || cursorColumn != column) moveTo(out, row, column);
    }
    if (full || now.cursorVisible != state.drawn.cursorVisible) {
        out += now.cursorVisible ? "\x1b[?25h" : "\x1b[?25l";
    }
    // Compared with != so that the count may wrap past 32 bits; bellsSounded must not be ahead of
    // it.
    for (uint32_t bell = state.bellsSounded; bell != now.bellCount; ++bell) out += '\a';

    // Cells beyond the terminal's edge count as drawn too, so a terminal that grows needs valid
    // cleared.
    state.drawn = now;
    state.valid = true;
    state.bellsSounded = now.bellCount;
}

int screenRenderTooSmall(int columns, int rows, std::string& out) {
    std::string words = "This screen needs a terminal of " + std::to_string(screenColumns) + " columns and " +
                        std::to_string(screenMinRows) + " rows; this one shows " + std::to_string(columns) + "x" +
                        std::to_string(rows) + ". Make the window larger to see it.";
    out += "\x1b[0m\x1b[H\x1b[2J";
    std::string line;
    int row = 1;
    size_t at = 0;
    while (at < words.size() && row <= rows) {
        size_t end = words.find(' ', at);
        std::string word = words.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? words.size() : end + 1;
        // At 20 columns, "This screen needs a" is 19 long; a blank and "terminal" would make 28,
        // so the line ends there.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
            out += line + "\r\n";
            line.clear();
            ++row;
        }
        line += (line.empty() ? "" : " ") + word.substr(0, static_cast<size_t>(columns));
    }
    if (row <= rows) out += line;
    // The loop can leave row at rows + 1 when the note is cut.
    return row < rows ? row : rows;
}
