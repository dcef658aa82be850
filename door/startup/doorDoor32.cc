#include "door/startup/doorDoor32.h"

#include <cstdint>

#include "door/io/doorTelnet.h"
#include "door/startup/doorCallerLine.h"
#include "door/state/doorState.h"
#include "platform/callerLine.h"

enum Door32CommType { commLocal = 0, commSerial = 1, commTelnet = 2 };

// Where the caller is: the descriptor the host handed over when it is open
// and of the kind the file names; otherwise (ENiGMA's handle -1, a
// descriptor that did not survive the start) the standard input and output.
static bool chooseSource(LineSource kind, int32_t handle) {
    bool usable = handle >= 0 && lineHandleUsable(kind, handle);
    lineSetSource(usable ? kind : LineSource::standardIo, usable ? handle : -1);
    return usable;
}

void doorChooseDoor32Line(const std::string& fileName, const DropDoor32Line& line) {
    DoorState& d = doorState;
    int32_t handle = line.handle;
    std::string said = fileName + ": comm type " + (line.commText.empty() ? "(none)" : line.commText) +
                       ", handle " + (line.handleText.empty() ? "(none)" : line.handleText);
    bool usable = false;
    switch (line.commType) {
    case commTelnet:
        d.localMode = false;
        doorTelnetForHost(line.software);
        usable = chooseSource(LineSource::socketHandle, handle);
        doorNoteDropLine({said + (usable ? "" : " (no open socket)"), handle > 0, usable});
        break;
    case commSerial:
        d.localMode = false;
        usable = chooseSource(LineSource::serialHandle, handle);
        doorNoteDropLine({said + (usable ? "" : " (no open terminal)"), handle > 0, usable});
        break;
    default:
        // Local by the file; start-up still looks for a caller on the
        // standard input and output. Where they can carry nobody, a handle
        // of its own that is a connected socket is the caller's (WWIV writes
        // its socket doors so); a handle at all makes this a caller's start.
        d.comPort = 0;
        usable = handle > 0 && lineHandleUsable(LineSource::socketHandle, handle);
        if (usable && !lineStandardIoUsable()) {
            lineSetSource(LineSource::socketHandle, handle);
            d.localMode = false;
        } else {
            lineSetSource(LineSource::standardIo, -1);
            d.localMode = true;
        }
        doorNoteDropLine({said + (handle > 0 && !usable ? " (no open socket)" : ""), handle > 0, usable});
        break;
    }
}
