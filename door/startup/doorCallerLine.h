// Whether a remote start has a caller on its line, whatever the drop file
// says: hosts run doors for callers with drop files that say local (port 0,
// a speed of 0, DOOR32.SYS comm type 0), and on such a start the caller's
// bytes must never be taken for the sysop's keys, nor the sysop's screen
// drawn on the caller's terminal. And the other way round: a start for a
// caller that finds no line to the caller ends at once, rather than play a
// game nobody sees while the host holds the node.
#pragma once

#include <string>

// Tells the line the one the sysop named in CLAYV_LINE (see
// platform/callerLine.h for its forms), which rules over the drop file's;
// before the terminal starts, so that the local screen knows whether it
// shares the caller's device.
void doorNameCallerLine();

// What the drop file said of the caller's connection, for the message when
// no line reaches the caller ("door32.sys: comm type 2, handle 7"); whether
// it named a handle of its own (a start for a caller whatever its comm type
// says) and whether that handle is a line the door can use. Said by the
// reader; a drop file that says nothing of it leaves the note empty.
struct DoorLineNote {
    std::string said;
    bool namedHandle;
    bool handleUsable;
};
void doorNoteDropLine(const DoorLineNote& note);
// After the drop file of a remote start: a drop file that says local leaves
// local mode on only when no line can carry a caller (the standard input and
// output are no terminal, socket or pipe, and CLAYV_LINE names no line).
void doorKeepCallerOnLine();
// Then: a start for a caller (the drop file says remote, or names a handle)
// with no line that can carry the caller ends the program (exitNoCallerLine)
// with a message that names what the drop file said and what the standard
// input and output are.
void doorRequireCallerLine();
// The caller's line could not be opened (CLAYV_LINE names a line that is not
// there, a connection that was refused): the same end.
[[noreturn]] void doorCallerLineFailed();
