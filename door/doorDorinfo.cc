#include "console/textUtil.h"
#include "door/doorDropFiles.h"
#include "door/doorLog.h"
#include "door/doorState.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"
#include "platform/dosText.h"
#include "platform/exitChain.h"
#include "platform/screen.h"

std::string doorDorinfoName(const std::string& parameter) { return "DORINFO" + parameter + ".DEF"; }

// A parameter that names a path could make the door read a file outside its
// folder; such a parameter opens nothing.
static bool staysInFolder(const std::string& parameter) {
    return parameter.find('/') == std::string::npos && parameter.find('\\') == std::string::npos &&
           parameter.find("..") == std::string::npos;
}

static std::string withoutTrailingBlanks(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

void doorReadDorinfo() {
    DoorState& d = doorState;
    std::string parameter = commandLineParameter(1);
    d.accessLevel = 0;
    d.nodeNumber = static_cast<uint8_t>(numberFromText(parameter) & 0xFF);
    std::string name = doorDorinfoName(parameter);
    doorLogDropFile(name);
    if (!staysInFolder(parameter) || !fileCanRead(name)) {
        doorLogCannotOpen(name);
        screenWriteText("\a\aCan't open DORINFO" + parameter + ".DEF\a\a");
        screenNewLine();
        exitProgram(0);
    }
    std::string contents;
    int error = fileReadAll(name, contents);
    if (error != 0) {
        // Opened but not readable: start-up cannot go on.
        doorLogError(name + ": " + doorLogFileError(error));
        screenWriteText("\a\aError in reading DORINFO" + parameter + ".DEF (error " + numberText(error) + ")");
        screenNewLine();
        exitProgram(error);
    }
    d.localMode = false;
    DosTextReader reader;
    dosTextOpen(reader, contents);
    for (int line = 1; line <= 3; ++line) dosTextReadLine(reader);
    std::string port = dosTextReadLine(reader);
    // The fourth character is the port digit; a line too short to have one
    // gives port 0 and so local mode.
    d.comPort = port.size() >= 4 ? static_cast<uint8_t>(numberFromText(port.substr(3, 1)) & 0xFF) : 0;
    if (d.comPort == 0) d.localMode = true;

    std::string speed = upperCase(dosTextReadLine(reader));
    size_t baud = speed.find("BAUD");
    // The speed is the text before the blank that precedes "BAUD".
    std::string speedText = (baud == std::string::npos || baud < 2) ? "" : speed.substr(0, baud - 1);
    d.baudRate = static_cast<uint16_t>(numberFromText(speedText));
    if (d.baudRate == 0) d.localMode = true;

    dosTextReadLine(reader);
    d.userFirstName = dosTextReadLine(reader, doorNameWidth);
    d.userLastName = dosTextReadLine(reader, doorNameWidth);
    dosTextReadLine(reader);
    d.graphicsLevel = static_cast<int16_t>(numberFromText(withoutTrailingBlanks(dosTextReadLine(reader))) + 1);
    if (d.color1) ++d.graphicsLevel;
    d.accessLevel = static_cast<uint16_t>(numberFromText(withoutTrailingBlanks(dosTextReadLine(reader))));
    d.timeLimitMinutes = static_cast<int16_t>(numberFromText(withoutTrailingBlanks(dosTextReadLine(reader))));
    d.userFirstName = upperCase(d.userFirstName);
    d.userLastName = upperCase(d.userLastName);
}
