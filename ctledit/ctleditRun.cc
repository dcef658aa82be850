#include "ctledit/ctleditRun.h"

#include <string>

#include "ctledit/ctleditFile.h"
#include "ctledit/ctleditMenu.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "platform/screen.h"

static void writeLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

[[noreturn]] static void failReading(int error) {
    std::string name = ctleditFileName;
    if (error == fileErrorNotFound) {
        writeLine("Control file " + name + " is missing!");
    } else if (error == ctleditErrorTooManyLines) {
        writeLine("Control file " + name + " has more than " + std::to_string(ctleditMaxLines) +
                  " lines; it is left unchanged.");
    } else {
        writeLine("Can't read control file " + name + " (error " + std::to_string(error) + ")");
    }
    exitProgram(error);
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
        writeLine("Can't write control file " + std::string(ctleditFileName) + " (error " +
                  std::to_string(error) + "); the old file is unchanged.");
        exitProgram(error);
    }
}
