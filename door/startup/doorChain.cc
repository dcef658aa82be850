#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/startup/doorChain.h"
#include "door/startup/doorDropText.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"

static const std::string shownName = "\"Chain.txt\"";
static const int linesRead = 23;

// The time left is written in seconds with a fractional part ("5400.00");
// only the whole seconds before the point count. Minutes are rounded half
// away from zero.
static int16_t minutesFromSeconds(const std::string& line) {
    int64_t seconds = doorSecondsFromLine(line);
    int64_t minutes = seconds / 60;
    int64_t rest = seconds % 60;
    if (rest >= 30) ++minutes;
    if (rest <= -30) --minutes;
    return doorMinutesFromNumber(minutes);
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
