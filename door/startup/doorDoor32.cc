#include "door/startup/doorDoor32.h"

#include <cstdint>

#include "door/io/doorTelnet.h"
#include "door/startup/doorCallerLine.h"
#include "door/state/doorState.h"
#include "platform/callerLine.h"

enum Door32CommType { commLocal = 0, commSerial = 1, commTelnet = 2 };

// Where the caller is, by the one rule of doorDecideCallerLine: a
// descriptor the host handed over counts when it is open and of the kind the
// file names; ENiGMA's handle -1, or one that did not survive the start,
// leaves the standard input and output.
void doorChooseDoor32Line(const std::string& fileName, const DropDoor32Line& line) {
    DoorState& d = doorState;
    int32_t handle = line.handle;
    std::string said = fileName + ": comm type " + (line.commText.empty() ? "(none)" : line.commText) +
                       ", handle " + (line.handleText.empty() ? "(none)" : line.handleText);
    LineSource kind = line.commType == commSerial ? LineSource::serialHandle : LineSource::socketHandle;
    bool usable = handle >= 0 && lineHandleUsable(kind, handle);
    DoorLineDecision choice = doorDecideCallerLine({line.commType, handle, usable, lineStandardIoKind()});
    if (line.commType == commTelnet) doorTelnetForHost(line.software);
    lineSetSource(choice.source, choice.handle);
    d.localMode = choice.local;
    if (choice.local) d.comPort = 0;
    bool remoteType = line.commType == commTelnet || line.commType == commSerial;
    bool missing = !usable && (remoteType || handle > 0);
    const char* what = line.commType == commSerial ? " (no open terminal)" : " (no open socket)";
    doorNoteDropLine({said + (missing ? what : ""), handle > 0, usable});
}
