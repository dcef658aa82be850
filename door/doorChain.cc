#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/doorChain.h"
#include "door/doorDropText.h"
#include "door/doorMinutes.h"
#include "door/doorState.h"

static const std::string shownName = "\"Chain.txt\"";
static const int linesRead = 23;

// The time left is written in seconds with a fractional part ("5400.00");
// only the whole seconds before the point count. Minutes are rounded down,
// as door32.sys's seconds are, so the caller never gets more than the host
// gave (WWIV's 3597.00 is 59 minutes, not 60).
static int16_t minutesFromSeconds(const std::string& line) {
    return doorMinutesFromNumber(doorSecondsFromLine(line) / 60);
}

void doorReadChain(const std::string& fileName) {
    DoorState& d = doorState;
    // line[n] is line n.
    std::vector<std::string> line = doorReadDropLines(fileName, doorShownName(fileName, doorChainFileName, shownName), linesRead);

    doorSplitName(line[2], d.userFirstName, d.userLastName);
    d.accessLevel = static_cast<uint16_t>(numberFromText(line[11]));
    d.graphicsLevel = line[14] == "0" ? 1 : 3;
    d.ansiLocal = line[14] != "0";
    d.localMode = line[15] == "0";
    d.timeLimitMinutes = minutesFromSeconds(line[16]);
    d.baudRate = static_cast<uint32_t>(numberFromText(line[20]));
    d.comPort = static_cast<uint8_t>(numberFromText(line[21]) & 0xFF);
    d.bbsName = doorCut(line[22], doorBbsNameWidth);
    doorSplitName(line[23], d.sysopFirstName, d.sysopLastName);
}
