// Whether a remote start has a caller on its line, whatever the drop file
// says: hosts run doors for callers with drop files that say local (port 0,
// a speed of 0, DOOR32.SYS comm type 0), and on such a start the caller's
// bytes must never be taken for the sysop's keys, nor the sysop's screen
// drawn on the caller's terminal.
#pragma once

// After the drop file of a remote start: a drop file that says local leaves
// local mode on only when no line can carry a caller (the standard input and
// output are no terminal, socket or pipe, and CLAYV_LINE names no line).
void doorKeepCallerOnLine();
