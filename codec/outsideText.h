// Text that comes from outside the door (a drop file, the control file, the
// keyboard, RANKS.CLV) is cleaned here once, before the door keeps it, so no
// control byte can reach the door's state, a file, a screen or the log.
#pragma once

#include <cstddef>
#include <string>

// The text as the door keeps it, in the PC character set:
// - control bytes (below 32, and 127) are left out, so CR, LF and Ctrl-Z
//   can never end up inside a record and no escape sequence survives;
// - a valid UTF-8 sequence (from a host's drop file or a UTF-8 terminal)
//   becomes the PC character that shows the same letter, or "?" where the
//   PC character set has none, so one letter keeps one column;
// - every other byte of 128 and up is already a PC character and is kept,
//   but for 0x9B (an 8-bit CSI to some terminals), which becomes "?".
// The result cleans to itself (PC characters that spell UTF-8 are cleaned
// again until they no longer do), so a name cleaned when read, when matched
// and when written is one name. It is at most maxLength characters (the rest
// is cut).
std::string outsideTextClean(const std::string& text, size_t maxLength = 255);

// The text with each control byte (below 32, and 127) shown as '?', for a
// place that must show every character it was given (a watcher's terminal,
// the bulletin) without letting one act.
std::string outsideTextMarked(const std::string& text);

// The text cut or padded with blanks to exactly width columns, for a field
// shown in a column (rankings, bulletin, status line).
std::string outsideTextFit(const std::string& text, size_t width);

// The PC character for a Unicode code point; 0 when the PC character set
// has none. The control range's glyphs are not taken (they are controls).
unsigned char cp437FromUnicode(char32_t code);
