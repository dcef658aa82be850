#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/startup/doorCallinfo.h"
#include "door/startup/doorDropText.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"

static const std::string shownName = "\"Callinfo.bbs\"";
static const int linesRead = 31;

// The port is written as "COM2", its fourth character the digit; some hosts
// write the number alone ("1"). Any other short line names no port.
static uint8_t portFromLine(const std::string& line) {
    if (line.size() >= 4) return static_cast<uint8_t>(numberFromText(line.substr(3, 1)) & 0xFF);
    bool numberAlone = !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
    return numberAlone ? static_cast<uint8_t>(numberFromText(line) & 0xFF) : 0;
}

void doorReadCallinfo(const std::string& fileName) {
    DoorState& d = doorState;
    // line[n] is line n.
    std::vector<std::string> line = doorReadDropLines(fileName, doorShownName(fileName, doorCallinfoFileName, shownName), linesRead);

    doorSplitName(line[1], d.userFirstName, d.userLastName);
    d.accessLevel = static_cast<uint16_t>(numberFromText(line[4]));
    d.timeLimitMinutes = doorMinutesFromLine(line[5]);
    bool color = upperCase(line[6]) == "COLOR";
    d.graphicsLevel = color ? 3 : 1;
    d.ansiLocal = color;
    d.localMode = upperCase(line[28]) != "REMOTE";
    d.comPort = portFromLine(line[29]);
    d.baudRate = static_cast<uint32_t>(numberFromText(line[31]));
}
