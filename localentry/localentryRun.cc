/*
 * Reads the drop file into lines, asks for two names on the screen, then replaces the file whole
 * with the tidied names put in. Every failure goes through fail, which does not return, so each
 * step can count on the one before it having succeeded.
 */
#include "localentry/localentryRun.h"

#include <string>
#include <vector>

#include "codec/dosText.h"
#include "codec/screen.h"
#include "localentry/localentryName.h"
#include "platform/dosFile.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "program/programFail.h"

static void writeLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

[[noreturn]] static void fail(const std::string& message, int code) { programFail("localentry", message, code); }

static std::vector<std::string> readLines() {
    std::string name = localentryFileName;
    std::string contents;
    int error = fileReadAll(name, contents);
    if (error == fileErrorNotFound) fail(name + " is missing!", error);
    if (error != 0) fail("Can't read " + name + " (error " + std::to_string(error) + ")", error);
    std::vector<std::string> lines = dosTextAllLines(contents, localentryMaxLineLength);
    // Exactly 50 lines pass; a 51st ends the program here, before a question is asked or a byte
    // written.
    if (lines.size() > localentryMaxLines) {
        fail(name + " has more than " + std::to_string(localentryMaxLines) +
                 " lines; it is left unchanged.",
             localentryErrorTooManyLines);
    }
    return lines;
}

void localentryRun() {
    std::vector<std::string> lines = readLines();
    if (!terminalPresent()) {
        fail("asks for the names on a terminal, and there is none (the program has no controlling terminal)",
             localentryErrorNoTerminal);
    }
    screenClearWindow();
    writeLine("");
    writeLine("Local Mode Entry            Quorvane Computer Systems");
    writeLine("");
    screenWriteText("Enter your FIRST Name -->");
    std::string firstName = keyboardReadLine(localentryMaxLineLength);
    screenWriteText("Enter your LAST Name  -->");
    std::string lastName = keyboardReadLine(localentryMaxLineLength);
    // A file too short for a name's line does not get that name.
    if (lines.size() >= 7) lines[6] = localentryTidyName(firstName);
    if (lines.size() >= 8) lines[7] = localentryTidyName(lastName);
    // The replacement is renamed over the old file only when complete, which is why the message
    // below can promise an unchanged file.
    int error = fileReplace(localentryFileName, dosTextJoin(lines));
    if (error != 0) {
        fail("Can't write " + std::string(localentryFileName) + " (error " +
                 std::to_string(error) + "); the old file is unchanged.",
             error);
    }
}
