#include "door/startup/doorDoor32.h"

#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/io/doorTelnet.h"
#include "door/startup/doorCallerLine.h"
#include "door/startup/doorDropText.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"
#include "platform/callerLine.h"

static const std::string shownName = "\"door32.sys\"";
static const int linesRead = 11;

enum Door32CommType { commLocal = 0, commSerial = 1, commTelnet = 2 };

// Where the caller is: the descriptor the host handed over when it is open
// and of the kind the file names; otherwise (ENiGMA's handle -1, a
// descriptor that did not survive the start) the standard input and output.
static bool chooseSource(LineSource kind, int32_t handle) {
    bool usable = handle >= 0 && lineHandleUsable(kind, handle);
    lineSetSource(usable ? kind : LineSource::standardIo, usable ? handle : -1);
    return usable;
}

// WWIV writes the time left on line 9 in seconds, where the other hosts
// write minutes; line 4 names the host ("WWIV 5.9.0").
static bool writtenByWwiv(const std::string& hostLine) {
    size_t start = hostLine.find_first_not_of(' ');
    return start != std::string::npos && upperCase(hostLine.substr(start, 4)) == "WWIV";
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
    // Whole minutes left: WWIV's seconds are rounded down, so a caller is
    // never given more than the host gave.
    d.timeLimitMinutes = writtenByWwiv(line[4]) ? doorMinutesFromNumber(doorSecondsFromLine(line[9]) / 60)
                                                : doorMinutesFromLine(line[9]);
    int32_t emulation = doorLineNumber(line[10]);
    // ANSI, AVATAR, RIP and "most" all draw ANSI colour.
    d.graphicsLevel = emulation >= 1 && emulation <= 4 ? 3 : 1;
    doorTakeNodeLine(line[11], fileName, 11);

    std::string said = fileName + ": comm type " + (line[1].empty() ? "(none)" : line[1]) + ", handle " +
                       (line[2].empty() ? "(none)" : line[2]);
    bool usable = false;
    switch (commType) {
    case commTelnet:
        d.localMode = false;
        doorTelnetForHost(line[4]);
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
