/*
 * Fills doorState from the first nine lines of info.bbs, each line having a fixed meaning by its
 * position. Progress and errors go to the screen through localLine, and a file that cannot be
 * opened or read ends the program before any field is changed. Lines are collected first and
 * converted afterwards.
 */
#include <cstdint>
#include <vector>

#include "console/textUtil.h"
#include "door/doorDropFiles.h"
#include "door/doorState.h"
#include "platform/dosFile.h"
#include "platform/dosText.h"
#include "platform/exitChain.h"
#include "platform/screen.h"

static const char* const fileName = "info.bbs";
static const std::string shownName = "\"info.bbs\"";
static const int linesRead = 9;

static void localLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

// Everything before the first blank is the first name, everything after it
// the last name, further blanks included.
static void splitName(const std::string& line, std::string& first, std::string& last) {
    size_t blank = line.find(' ');
    // Without a blank, find gives npos and substr takes the whole line.
    first = doorCut(line.substr(0, blank), doorNameWidth);
    last = blank == std::string::npos ? "" : doorCut(line.substr(blank + 1), doorNameWidth);
}

void doorReadInfoBbs() {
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
    // One element more than the lines read; element 0 stays empty.
    std::vector<std::string> line(linesRead + 1);  // line[n] is line n
    for (int n = 1; n <= linesRead; ++n) line[n] = dosTextReadLine(reader);

    splitName(line[1], d.userFirstName, d.userLastName);
    d.baudRate = static_cast<uint16_t>(numberFromText(line[2]));
    // The mask keeps the low byte: 257 would become port 1.
    d.comPort = static_cast<uint8_t>(numberFromText(line[3]) & 0xFF);
    d.accessLevel = static_cast<uint16_t>(numberFromText(line[4]));
    // Capitals are made first, so "true" counts as local here, unlike the colour line below.
    d.localMode = upperCase(line[5]) == "TRUE";
    d.timeLimitMinutes = static_cast<int16_t>(numberFromText(line[7]));
    // Colour only for "TRUE" exactly as written: "true" gives plain text.
    bool color = line[8] == "TRUE";
    // Both fields come from the same flag and so agree: 3 with ANSI on, 1 with it off.
    d.graphicsLevel = color ? 3 : 1;
    d.ansiLocal = color;
}
