// Whether a remote start has a caller on its line, whatever the drop file
// says: hosts run doors for callers with drop files that say local (port 0,
// a speed of 0, DOOR32.SYS comm type 0), and on such a start the caller's
// bytes must never be taken for the sysop's keys, nor the sysop's screen
// drawn on the caller's terminal. And the other way round: a start for a
// caller that finds no line to the caller ends at once, rather than play a
// game nobody sees while the host holds the node.
#pragma once

#include <cstdint>
#include <string>

#include "door/state/doorState.h"
#include "platform/callerLine.h"

// Which line is the caller's, from what a drop file says of the connection
// (door32.sys: comm type 0 local, 1 serial, 2 telnet, and a handle) and what
// the door finds: whether the handle is open and of the kind the comm type
// needs (a connected socket for 0 and 2, a terminal for 1) and what the
// standard input and output are. The one rule every host's start goes by:
// - serial or telnet: the handle when it is usable, else the standard
//   streams;
// - local: hosts write it for remote callers too. A usable socket of the
//   file's own is the caller's where the standard streams are not: none that
//   can carry a caller (a host run as a service), or the terminal the host
//   was started from (WWIV's socket doors under a wwivd started from a
//   terminal). Standard streams the host made for the door keep the caller
//   (Envy names its own socket with the caller on its pseudo-terminal).
//   Otherwise the start is local by the file; doorKeepCallerOnLine still
//   finds a caller on the standard streams.
struct DoorLineFacts {
    int32_t commType;
    int32_t handle;
    bool handleUsable;
    StandardIoKind standardIo;
};
struct DoorLineDecision {
    LineSource source;
    int handle;     // -1 with the standard streams
    bool local;
};
DoorLineDecision doorDecideCallerLine(const DoorLineFacts& facts);

// Tells the line the one the sysop named in CLAYV_LINE (see
// platform/callerLine.h for its forms), which rules over the drop file's;
// before the terminal starts, so that the local screen knows whether it
// shares the caller's device.
void doorNameCallerLine();

// What the drop file said of the caller's connection (DoorLineNote in
// door/state/doorState.h).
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
