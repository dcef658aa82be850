/*
 * Reads a fixed number of lines from a text drop file, trims and converts them, and settles which
 * name the player goes by. The reader hands back plain strings and leaves their meaning to its
 * caller; doorLineNumber and doorTakePlayerName are applied to single lines afterwards. The chosen
 * name ends up in doorState, split in two and in capitals.
 */
#include "door/doorDropText.h"

#include "console/textUtil.h"
#include "door/doorLocal.h"
#include "door/doorLog.h"
#include "door/doorState.h"
#include "platform/dosFile.h"
#include "platform/dosText.h"
#include "platform/exitChain.h"

std::vector<std::string> doorReadDropLines(const std::string& fileName, const std::string& shownName,
                                           int count) {
    doorLocalLine("Opening file " + shownName);
    doorLogDropFile(fileName);
    if (!fileCanRead(fileName)) {
        doorLogCannotOpen(fileName);
        doorLocalLine("\a\aError in opening " + shownName);
        // Everything below needs a readable file, so this call must not return.
        exitProgram(0);
    }
    std::string contents;
    int error = fileReadAll(fileName, contents);
    if (error != 0) {
        doorLogError(fileName + ": " + doorLogFileError(error));
        doorLocalLine("\a\aError in reading " + shownName + " (error " + numberText(error) + ")");
        exitProgram(error);
    }
    DosTextReader reader;
    dosTextOpen(reader, contents);
    std::vector<std::string> lines(static_cast<size_t>(count) + 1);
    for (int n = 1; n <= count; ++n) lines[n] = dosTextReadLine(reader);
    return lines;
}

// "ANN VAN DAM" gives "ANN" and "VAN DAM"; with no blank, substr(0, npos) takes the whole line.
// The first name is assigned before the line is read again for the last, so line must not be the
// same string as first.
void doorSplitName(const std::string& line, std::string& first, std::string& last) {
    size_t blank = line.find(' ');
    first = doorCut(line.substr(0, blank), doorNameWidth);
    last = blank == std::string::npos ? "" : doorCut(line.substr(blank + 1), doorNameWidth);
}

// The comparison is case-sensitive: a standard name written in other case is shown quoted.
std::string doorShownName(const std::string& fileName, const std::string& standardName,
                          const std::string& standardShown) {
    return fileName == standardName ? standardShown : "\"" + fileName + "\"";
}

std::string doorWithoutTrailingBlanks(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

int32_t doorLineNumber(const std::string& line) { return numberFromText(doorWithoutTrailingBlanks(line)); }

// Text of nothing but blanks comes back empty, which doorTakePlayerName relies on for its
// fallback.
static std::string withoutOuterBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : doorWithoutTrailingBlanks(text.substr(start));
}

void doorTakePlayerName(const std::string& realName, const std::string& alias) {
    DoorState& d = doorState;
    // Outer blanks go first, since a leading one would make doorSplitName return an empty first
    // name.
    std::string wanted = withoutOuterBlanks(d.realNames ? realName : alias);
    if (wanted.empty()) wanted = withoutOuterBlanks(d.realNames ? alias : realName);
    doorSplitName(wanted, d.userFirstName, d.userLastName);
    d.userFirstName = upperCase(d.userFirstName);
    d.userLastName = upperCase(d.userLastName);
}
