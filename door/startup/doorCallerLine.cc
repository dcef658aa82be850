#include "door/startup/doorCallerLine.h"

#include "door/log/doorLog.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorLocal.h"
#include "door/state/doorState.h"
#include "platform/callerLine.h"
#include "platform/environment.h"
#include "platform/standardOutput.h"

static DoorLineNote dropNote = {"", false, false};

void doorNameCallerLine() { lineSetNamed(environmentValue("CLAYV_LINE")); }

void doorNoteDropLine(const DoorLineNote& note) { dropNote = note; }

void doorKeepCallerOnLine() {
    if (!doorState.localMode) return;
    bool lineNamed = !environmentValue("CLAYV_LINE").empty();
    if (lineNamed || lineStandardIoUsable()) doorState.localMode = false;
}

[[noreturn]] static void noCallerLine(const std::string& what) {
    std::string reason = "no line reaches the caller: " + what + "; standard input is " + standardStreamKind(0) +
                         ", standard output " + standardStreamKind(1);
    doorLogError(reason);
    doorLocalLine("\a\aNo line to the caller: " + what + "\a\a");
    doorStartupFails(reason, exitNoCallerLine);
}

static std::string whatTheFileSaid() {
    return dropNote.said.empty() ? "the drop file names no connection of its own" : dropNote.said;
}

void doorRequireCallerLine() {
    bool callersStart = !doorState.localMode || dropNote.namedHandle;
    if (!callersStart || dropNote.handleUsable) return;
    if (!environmentValue("CLAYV_LINE").empty() || lineStandardIoUsable()) return;
    noCallerLine(whatTheFileSaid());
}

void doorCallerLineFailed() {
    std::string named = environmentValue("CLAYV_LINE");
    noCallerLine(named.empty() ? whatTheFileSaid() + ", and the line could not be opened"
                               : "CLAYV_LINE=" + named + " could not be opened");
}
