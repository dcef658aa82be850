#include "localentry/localentryRun.h"

#include <string>
#include <vector>

#include "codec/dosText.h"
#include "codec/screen.h"
#include "localentry/localentryName.h"
#include "platform/dosFile.h"
#include "platform/keyboard.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"
#include "program/programFail.h"

static void writeLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

[[noreturn]] static void fail(const std::string& message, int code) { programFail("localentry", message, code); }

// The DORINFO a missing file is made as, for a local game: a local line
// (COM0, rate 0), ANSI colour, 60 minutes; lines 7 and 8 take the names.
static std::vector<std::string> madeLines() {
    return {"LOCAL PLAY", "SYSOP", "", "COM0", "0 BAUD,N,8,1", "0", "", "", "Local", "2", "100", "60", "-1"};
}

// The file's lines; made afresh (and made true) when there is none.
static std::vector<std::string> readLines(bool& made) {
    std::string name = localentryFileName;
    std::string contents;
    int error = fileReadAll(name, contents);
    made = error == fileErrorNotFound;
    if (made) return madeLines();
    if (error != 0) fail("Can't read " + name + " (error " + std::to_string(error) + ")", error);
    std::vector<std::string> lines = dosTextAllLines(contents, localentryMaxLineLength);
    if (lines.size() > localentryMaxLines) {
        fail(name + " has more than " + std::to_string(localentryMaxLines) +
                 " lines; it is left unchanged.",
             localentryErrorTooManyLines);
    }
    return lines;
}

void localentryRun() {
    bool made = false;
    std::vector<std::string> lines = readLines(made);
    if (!terminalPresent()) {
        fail("asks for the names on a terminal, and there is none (the program has no controlling terminal)",
             localentryErrorNoTerminal);
    }
    screenClearWindow();
    writeLine("");
    writeLine("Local Mode Entry            Quorvane Computer Systems");
    if (made) writeLine(std::string(localentryFileName) + " is missing; a new one is made for local play.");
    writeLine("");
    screenWriteText("Enter your FIRST Name -->");
    std::string firstName = keyboardReadLine(localentryMaxLineLength);
    screenWriteText("Enter your LAST Name  -->");
    std::string lastName = keyboardReadLine(localentryMaxLineLength);
    // A file too short for a name's line does not get that name.
    if (lines.size() >= 7) lines[6] = localentryTidyName(firstName);
    if (lines.size() >= 8) lines[7] = localentryTidyName(lastName);
    int error = fileReplace(localentryFileName, dosTextJoin(lines));
    if (error != 0) {
        fail("Can't write " + std::string(localentryFileName) + " (error " +
                 std::to_string(error) + "); the old file is unchanged.",
             error);
    }
    // Said below the last screen, once the terminal is given back.
    std::string name = localentryTidyName(firstName);
    std::string last = localentryTidyName(lastName);
    if (!last.empty()) name += (name.empty() ? "" : " ") + last;
    std::string file = localentryFileName;
    terminalStop();
    standardOutputWrite("localentry: " + (made ? "made " + file + " for local play, with " + name : "saved " + name + " in " + file) +
                        ".\nPlay as that user here with: rangedoor 1 dorinfo.def\n");
}
