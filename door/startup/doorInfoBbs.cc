/*
 * Maps numbered lines of the drop file onto the caller's fields in doorState, once
 * doorReadDropLines has returned them. A line the file lacks arrives empty, so local mode and
 * colour are then off.
 */
#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/startup/doorDropText.h"
#include "door/startup/doorInfoBbs.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"

static const std::string shownName = "\"info.bbs\"";
static const int linesRead = 9;

void doorReadInfoBbs(const std::string& fileName) {
    DoorState& d = doorState;
    // line[n] is line n.
    std::vector<std::string> line = doorReadDropLines(fileName, doorShownName(fileName, doorInfoBbsFileName, shownName), linesRead);

    doorSplitName(line[1], d.userFirstName, d.userLastName);
    d.baudRate = static_cast<uint32_t>(numberFromText(line[2]));
    // Only the low byte is kept: 259 becomes port 3.
    d.comPort = static_cast<uint8_t>(numberFromText(line[3]) & 0xFF);
    d.accessLevel = static_cast<uint16_t>(numberFromText(line[4]));
    d.localMode = upperCase(line[5]) == "TRUE";
    d.timeLimitMinutes = doorMinutesFromLine(line[7]);
    // Colour only for "TRUE" exactly as written: "true" gives plain text.
    bool color = line[8] == "TRUE";
    // doorInit turns ANSI colours on from level 3, so 1 keeps the caller on plain text.
    d.graphicsLevel = color ? 3 : 1;
    d.ansiLocal = color;
}
