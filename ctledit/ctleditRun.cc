#include "ctledit/ctleditRun.h"

#include <string>

#include "codec/screen.h"
#include "ctledit/ctleditFile.h"
#include "ctledit/ctleditMenu.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"

static void writeLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

// A failure's message goes to standard error once the terminal is given
// back, where it stays readable below the last screen (or in the file or
// pipe standard error is).
[[noreturn]] static void fail(const std::string& message, int code) {
    terminalStop();
    standardErrorWrite("ctledit: " + message + "\n");
    exitProgram(code);
}

[[noreturn]] static void failReading(int error) {
    std::string name = ctleditFileName;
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
    if (!ctleditMenuLoop(state)) {
        writeLine(" No changes made ");
        return;
    }
    ctleditBuildLines(state);
    writeLine("Writing control file...");
    error = ctleditWriteFile(state);
    if (error != 0) {
        fail("Can't write control file " + std::string(ctleditFileName) + " (error " + std::to_string(error) +
                 "); the old file is unchanged.",
             error);
    }
}
