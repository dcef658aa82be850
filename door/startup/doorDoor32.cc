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

    // A descriptor the host handed over counts when it is open and of the
    // kind the file names; ENiGMA's handle -1, or one that did not survive
    // the start, leaves the standard input and output.
    LineSource kind = commType == commSerial ? LineSource::serialHandle : LineSource::socketHandle;
    bool usable = handle >= 0 && lineHandleUsable(kind, handle);
    DoorLineDecision choice = doorDecideCallerLine({commType, handle, usable, lineStandardIoKind()});
    if (commType == commTelnet) doorTelnetForHost(line[4]);
    lineSetSource(choice.source, choice.handle);
    d.localMode = choice.local;
    if (choice.local) d.comPort = 0;

    std::string said = fileName + ": comm type " + (line[1].empty() ? "(none)" : line[1]) + ", handle " +
                       (line[2].empty() ? "(none)" : line[2]);
    bool remoteType = commType == commTelnet || commType == commSerial;
    bool missing = !usable && (remoteType || handle > 0);
    const char* what = commType == commSerial ? " (no open terminal)" : " (no open socket)";
    doorNoteDropLine({said + (missing ? what : ""), handle > 0, usable});
}
