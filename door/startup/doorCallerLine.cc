/*
 * Settles which line carries the caller and ends a caller's start that has none. The decision
 * itself depends only on the facts passed in, while the later checks share doorState.localMode and
 * doorState.lineNote, so the drop file has to be read and noted before they run. CLAYV_LINE, when
 * set, satisfies those checks whatever the drop file said.
 */
#include "door/startup/doorCallerLine.h"

#include "door/log/doorLog.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorLocal.h"
#include "door/state/doorState.h"
#include "platform/callerLine.h"
#include "platform/environment.h"
#include "platform/standardOutput.h"

DoorLineDecision doorDecideCallerLine(const DoorLineFacts& facts) {
    const DoorLineDecision standardStreams = {LineSource::standardIo, -1, false};
    bool usable = facts.handle >= 0 && facts.handleUsable;
    switch (facts.commType) {
    case 2:
        return usable ? DoorLineDecision{LineSource::socketHandle, facts.handle, false} : standardStreams;
    case 1:
        return usable ? DoorLineDecision{LineSource::serialHandle, facts.handle, false} : standardStreams;
    default: {
        bool streamsNotCallers =
            facts.standardIo == StandardIoKind::none || facts.standardIo == StandardIoKind::earlierTerminal;
        // Handle 0 is refused here though serial and telnet accept it: comm type 0 with handle 5,
        // a usable socket and no standard streams gives socket 5, but with handle 0 the start
        // stays local.
        if (facts.handle > 0 && usable && streamsNotCallers) {
            return DoorLineDecision{LineSource::socketHandle, facts.handle, false};
        }
        return DoorLineDecision{LineSource::standardIo, -1, true};
    }
    }
}

void doorNameCallerLine() { lineSetNamed(environmentValue("CLAYV_LINE")); }

void doorNoteDropLine(const DoorLineNote& note) { doorState.lineNote = note; }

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
    return doorState.lineNote.said.empty() ? "the drop file names no connection of its own" : doorState.lineNote.said;
}

void doorRequireCallerLine() {
    // A local start still counts as a caller's when its file named a handle above 0: comm type 0
    // with a closed handle 7 ends here unless CLAYV_LINE or the standard streams can carry the
    // caller.
    bool callersStart = !doorState.localMode || doorState.lineNote.namedHandle;
    if (!callersStart || doorState.lineNote.handleUsable) return;
    if (!environmentValue("CLAYV_LINE").empty() || lineStandardIoUsable()) return;
    noCallerLine(whatTheFileSaid());
}

void doorCallerLineFailed() {
    std::string named = environmentValue("CLAYV_LINE");
    // A line named in CLAYV_LINE takes the blame alone, since it overrides the drop file's.
    noCallerLine(named.empty() ? whatTheFileSaid() + ", and the line could not be opened"
                               : "CLAYV_LINE=" + named + " could not be opened");
}
