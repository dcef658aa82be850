#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "console/textUtil.h"
#include "door/startup/doorDorinfo.h"
#include "door/startup/doorDropOpen.h"
#include "door/startup/doorDropText.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"
#include "platform/commandLine.h"

std::string doorDorinfoName(const std::string& parameter) { return "DORINFO" + parameter + ".DEF"; }

bool doorNodeStaysInFolder(const std::string& parameter) {
    return parameter.find('/') == std::string::npos && parameter.find('\\') == std::string::npos &&
           parameter.find("..") == std::string::npos;
}

// The connect rate of line 5 (upper-cased): the text before the blank that
// precedes "BAUD" ("2400 BAUD,N,8,1"); without "BAUD", the number before the
// first comma ("57600", "57600,N,8,1"). Anything else is no rate: 0.
static uint32_t rateFromLine(const std::string& line) {
    size_t baud = line.find("BAUD");
    if (baud != std::string::npos) {
        std::string speedText = baud < 2 ? "" : line.substr(0, baud - 1);
        return static_cast<uint32_t>(numberFromText(speedText));
    }
    int error = 0;
    int32_t rate = numberFromText(doorWithoutTrailingBlanks(line.substr(0, line.find(','))), error);
    return error == 0 ? static_cast<uint32_t>(rate) : 0;
}

void doorReadDorinfo(const std::string& name) {
    DoorState& d = doorState;
    std::string parameter = commandLineParameter(1);
    d.accessLevel = 0;
    bool madeFromParameter = name == doorDorinfoName(parameter);
    std::string contents =
        doorDropFileContents(name, !madeFromParameter || doorNodeStaysInFolder(parameter),
                             "\a\aCan't open " + name + "\a\a", "\a\aError in reading " + name + " (error ", ")");
    d.localMode = false;
    DosTextReader reader;
    dosTextOpen(reader, contents);
    for (int line = 1; line <= 3; ++line) dosTextReadLine(reader);
    std::string port = dosTextReadLine(reader);
    // The fourth character is the port digit; a line too short to have one
    // gives port 0 and so local mode.
    d.comPort = port.size() >= 4 ? static_cast<uint8_t>(numberFromText(port.substr(3, 1)) & 0xFF) : 0;
    if (d.comPort == 0) d.localMode = true;

    d.baudRate = rateFromLine(upperCase(dosTextReadLine(reader)));
    if (d.baudRate == 0) d.localMode = true;

    dosTextReadLine(reader);
    std::string first = outsideTextClean(dosTextReadLine(reader));
    std::string last = outsideTextClean(dosTextReadLine(reader));
    // A host that writes the whole name on line 7 and leaves line 8 empty
    // (WWIV) names the same player as a host that splits it.
    if (last.empty() && first.find(' ') != std::string::npos) {
        doorSplitName(first, d.userFirstName, d.userLastName);
    } else {
        d.userFirstName = doorCut(first, doorNameWidth);
        d.userLastName = doorCut(last, doorNameWidth);
    }
    dosTextReadLine(reader);
    d.graphicsLevel = static_cast<int16_t>(doorLineNumber(dosTextReadLine(reader)) + 1);
    if (d.color1) ++d.graphicsLevel;
    d.accessLevel = static_cast<uint16_t>(doorLineNumber(dosTextReadLine(reader)));
    d.timeLimitMinutes = doorMinutesFromLine(dosTextReadLine(reader));
    d.userFirstName = upperCase(d.userFirstName);
    d.userLastName = upperCase(d.userLastName);
}
