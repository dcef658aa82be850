/*
 * Turns lines of a text drop file into caller details. A reader fetches its lines first, then
 * passes single ones to the helpers, which hand back a value or write the node and the player's
 * name straight into doorState. The node helper weighs its line against the nodeNumber already
 * held there, and the player helper obeys realNames, so both have to be settled before a drop file
 * is read.
 */
#include "door/startup/doorDropText.h"

#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "console/textUtil.h"
#include "door/log/doorLog.h"
#include "door/startup/doorDropOpen.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorLocal.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"

std::vector<std::string> doorReadDropLines(const std::string& fileName, const std::string& shownName,
                                           int count) {
    doorLocalLine("Opening file " + shownName);
    std::string contents = doorDropFileContents(fileName, true, "\a\aError in opening " + shownName,
                                                "\a\aError in reading " + shownName + " (error ", ")");
    DosTextReader reader;
    dosTextOpen(reader, contents);
    // One element more than count lets the line number serve as the index: nine lines make ten
    // strings, and lines[0] stays empty.
    std::vector<std::string> lines(static_cast<size_t>(count) + 1);
    // Names and texts are kept cleaned: no control byte, UTF-8 as the PC
    // character it shows.
    for (int n = 1; n <= count; ++n) lines[n] = outsideTextClean(dosTextReadLine(reader));
    return lines;
}

void doorSplitName(const std::string& line, std::string& first, std::string& last) {
    size_t blank = line.find(' ');
    // Without a blank, find gives npos and substr takes the whole line, so the last name is empty.
    // A leading blank would leave the first name empty instead.
    first = doorCut(line.substr(0, blank), doorNameWidth);
    last = blank == std::string::npos ? "" : doorCut(line.substr(blank + 1), doorNameWidth);
}

std::string doorShownName(const std::string& fileName, const std::string& standardName,
                          const std::string& standardShown) {
    return fileName == standardName ? standardShown : "\"" + fileName + "\"";
}

std::string doorWithoutTrailingBlanks(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The blanks go first because the conversion stops at a blank and would report the line as no
// number.
int32_t doorLineNumber(const std::string& line) { return numberFromText(doorWithoutTrailingBlanks(line)); }

static std::string withoutOuterBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : doorWithoutTrailingBlanks(text.substr(start));
}

void doorTakeNodeLine(const std::string& line, const std::string& fileName, int lineNumber) {
    uint16_t node = 0;
    // Parsed into a local, so a line that fails leaves the node in doorState untouched.
    if (doorNodeFromText(line, node)) {
        doorState.nodeNumber = node;
        return;
    }
    // An empty line, or one that is no node while the command line named
    // one: the command line's node stands.
    if (withoutOuterBlanks(line).empty() || doorState.nodeNumber != 0) return;
    // Reached only by a line with text in it while the node is still 0: "abc" ends the start here,
    // but with node 3 already set it leaves 3.
    std::string reason = fileName + ": line " + numberText(lineNumber) + " is no node number (1 to 65535): " + line;
    doorLogError(reason);
    doorLocalLine("\a\a" + reason + "\a\a");
    doorStartupFails(reason, exitDropInvalid);
}

void doorTakePlayerName(const std::string& realName, const std::string& alias) {
    DoorState& d = doorState;
    // Outer blanks go before the emptiness test, so an alias of blanks alone falls back to the
    // real name. It also keeps a leading blank from emptying the first name in the split.
    std::string wanted = withoutOuterBlanks(d.realNames ? realName : alias);
    if (wanted.empty()) wanted = withoutOuterBlanks(d.realNames ? alias : realName);
    doorSplitName(wanted, d.userFirstName, d.userLastName);
    d.userFirstName = upperCase(d.userFirstName);
    d.userLastName = upperCase(d.userLastName);
}
