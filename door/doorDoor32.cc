#include "door/doorDoor32.h"

#include <cstdint>
#include <vector>

#include "door/doorDropText.h"
#include "door/doorMinutes.h"
#include "door/doorState.h"
#include "door/doorTelnet.h"
#include "platform/callerLine.h"

static const std::string shownName = "\"door32.sys\"";
static const int linesRead = 11;

enum Door32CommType { commLocal = 0, commSerial = 1, commTelnet = 2 };

// Where the caller is: the descriptor the host handed over when it is open
// and of the kind the file names; otherwise (ENiGMA's handle -1, a
// descriptor that did not survive the start) the standard input and output.
static void chooseSource(LineSource kind, int32_t handle) {
    bool usable = handle >= 0 && lineHandleUsable(kind, handle);
    lineSetSource(usable ? kind : LineSource::standardIo, usable ? handle : -1);
}

void doorReadDoor32(const std::string& fileName) {
    DoorState& d = doorState;
    // line[n] is line n.
    std::vector<std::string> line =
        doorReadDropLines(fileName, doorShownName(fileName, doorDoor32FileName, shownName), linesRead);

    int32_t commType = doorLineNumber(line[1]);
    int32_t handle = doorLineNumber(line[2]);
    d.baudRate = static_cast<uint32_t>(doorLineNumber(line[3]));
    doorTakePlayerName(line[6], line[7]);
    d.accessLevel = static_cast<uint16_t>(doorLineNumber(line[8]));
    d.timeLimitMinutes = doorMinutesFromNumber(doorLineNumber(line[9]));
    int32_t emulation = doorLineNumber(line[10]);
    // ANSI, AVATAR, RIP and "most" all draw ANSI colour.
    d.graphicsLevel = emulation >= 1 && emulation <= 4 ? 3 : 1;
    d.nodeNumber = static_cast<uint8_t>(doorLineNumber(line[11]) & 0xFF);

    switch (commType) {
    case commTelnet:
        d.localMode = false;
        doorTelnetForHost(line[4]);
        chooseSource(LineSource::socketHandle, handle);
        break;
    case commSerial:
        d.localMode = false;
        chooseSource(LineSource::serialHandle, handle);
        break;
    default:
        // Local by the file; start-up still looks for a caller on the
        // standard input and output.
        d.localMode = true;
        d.comPort = 0;
        lineSetSource(LineSource::standardIo, -1);
        break;
    }
}
