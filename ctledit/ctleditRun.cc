/*
 * Runs one editing session: title, read, menu, write. One CtleditState passes through all the
 * steps, and each failure leaves through programFail with the error as exit code, so later steps
 * can rely on the earlier ones having worked.
 */
#include "ctledit/ctleditRun.h"

#include <string>

#include "codec/screen.h"
#include "ctledit/ctleditFile.h"
#include "ctledit/ctleditMenu.h"
#include "platform/dosFile.h"
#include "program/programFail.h"

static void writeLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

[[noreturn]] static void fail(const std::string& message, int code) { programFail("ctledit", message, code); }

[[noreturn]] static void failReading(int error) {
    std::string name = ctleditFileName;
    // The two known causes get their own messages; any other code is shown as a number.
    if (error == fileErrorNotFound) fail("Control file " + name + " is missing!", error);
    if (error == ctleditErrorTooManyLines) {
        fail("Control file " + name + " has more than " + std::to_string(ctleditMaxLines) +
                 " lines; it is left unchanged.",
             error);
    }
    fail("Can't read control file " + name + " (error " + std::to_string(error) + ")", error);
}

void ctleditRun() {
    ctleditTitleScreen();
    CtleditState state{};
    writeLine("Reading control file...");
    int error = ctleditReadFile(state);
    if (error != 0) failReading(error);
    ctleditTakeValues(state);
    // Leaving here drops the edits together with the local state; the file has not been touched.
    if (!ctleditMenuLoop(state)) {
        writeLine(" No changes made ");
        return;
    }
    // ctleditWriteFile writes only the lines, so edited values must be put into them first.
    ctleditBuildLines(state);
    writeLine("Writing control file...");
    error = ctleditWriteFile(state);
    if (error != 0) {
        fail("Can't write control file " + std::string(ctleditFileName) + " (error " + std::to_string(error) +
                 "); the old file is unchanged.",
             error);
    }
}
