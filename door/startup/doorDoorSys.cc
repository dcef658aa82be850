#include "door/startup/doorDoorSys.h"

#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/startup/doorDropText.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"

static const std::string shownName = "\"DOOR.SYS\"";
static const int linesRead = 36;

// "COM2:" names port 2, "COM0:" the local console; a line that names no
// port is port 0 as well.
static uint8_t portFromLine(const std::string& line) {
    std::string text = upperCase(doorWithoutTrailingBlanks(line));
    if (text.rfind("COM", 0) != 0) return 0;
    std::string digits = text.substr(3);
    if (!digits.empty() && digits.back() == ':') digits.pop_back();
    return static_cast<uint8_t>(numberFromText(digits) & 0xFF);
}

// Synchronet writes the caller's chat handle on the alias line: the first
// word of the user name, cut to 8 characters ("Calamity" for "Calamity
// Jane"). An alias that is only the start of line 10's name is such a cut
// form, and the whole name is the player, as the host's DOOR32.SYS names
// the same caller.
static bool chatHandle(const std::string& alias, const std::string& name) {
    std::string shortName = upperCase(doorWithoutTrailingBlanks(alias));
    std::string fullName = upperCase(doorWithoutTrailingBlanks(name));
    return !shortName.empty() && shortName.size() < fullName.size() && fullName.rfind(shortName, 0) == 0;
}

void doorReadDoorSys(const std::string& fileName) {
    DoorState& d = doorState;
    // line[n] is line n.
    std::vector<std::string> line =
        doorReadDropLines(fileName, doorShownName(fileName, doorDoorSysFileName, shownName), linesRead);

    d.comPort = portFromLine(line[1]);
    d.baudRate = static_cast<uint32_t>(doorLineNumber(line[2]));
    d.localMode = d.comPort == 0 || d.baudRate == 0;
    doorTakeNodeLine(line[4], fileName, 4);
    doorTakePlayerName(line[10], chatHandle(line[36], line[10]) ? "" : line[36]);
    d.accessLevel = static_cast<uint16_t>(doorLineNumber(line[15]));
    d.timeLimitMinutes = doorMinutesFromLine(line[19]);
    // "GR" is ANSI colour; "NG" and "7E" (seven-bit) are plain text.
    d.graphicsLevel = upperCase(doorWithoutTrailingBlanks(line[20])) == "GR" ? 3 : 1;
}
