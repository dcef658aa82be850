#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/doorDropFiles.h"
#include "door/doorState.h"
#include "platform/dosFile.h"
#include "platform/dosText.h"
#include "platform/exitChain.h"
#include "platform/screen.h"

static const char* const fileName = "callinfo.bbs";
static const std::string shownName = "\"Callinfo.bbs\"";
static const int linesRead = 31;

static void localLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

// Everything before the first blank is the first name, everything after it
// the last name, further blanks included.
static void splitName(const std::string& line, std::string& first, std::string& last) {
    size_t blank = line.find(' ');
    first = doorCut(line.substr(0, blank), doorNameWidth);
    last = blank == std::string::npos ? "" : doorCut(line.substr(blank + 1), doorNameWidth);
}

// The port is written as "COM2", its fourth character the digit; some hosts
// write the number alone ("1"). Any other short line names no port.
static uint8_t portFromLine(const std::string& line) {
    if (line.size() >= 4) return static_cast<uint8_t>(numberFromText(line.substr(3, 1)) & 0xFF);
    bool numberAlone = !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
    return numberAlone ? static_cast<uint8_t>(numberFromText(line) & 0xFF) : 0;
}

void doorReadCallinfo() {
    DoorState& d = doorState;
    localLine("Opening file " + shownName);
    if (!fileCanRead(fileName)) {
        localLine("\a\aError in opening " + shownName);
        exitProgram(0);
    }
    std::string contents;
    int error = fileReadAll(fileName, contents);
    if (error != 0) {
        localLine("\a\aError in reading " + shownName + " (error " + numberText(error) + ")");
        exitProgram(error);
    }
    DosTextReader reader;
    dosTextOpen(reader, contents);
    std::vector<std::string> line(linesRead + 1);  // line[n] is line n
    for (int n = 1; n <= linesRead; ++n) line[n] = dosTextReadLine(reader);

    splitName(line[1], d.userFirstName, d.userLastName);
    d.accessLevel = static_cast<uint16_t>(numberFromText(line[4]));
    d.timeLimitMinutes = static_cast<int16_t>(numberFromText(line[5]));
    bool color = upperCase(line[6]) == "COLOR";
    d.graphicsLevel = color ? 3 : 1;
    d.ansiLocal = color;
    d.localMode = upperCase(line[28]) != "REMOTE";
    d.comPort = portFromLine(line[29]);
    d.baudRate = static_cast<uint16_t>(numberFromText(line[31]));
}
