/*
 * Hands the sysop a command interpreter while the caller's line is let go, then takes the line up
 * again; doorState.fossilActive records whether the door holds it.
 */
#include "door/io/doorShell.h"

#include "codec/screen.h"
#include "console/screenUtil.h"
#include "door/log/doorLog.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "platform/callerLine.h"
#include "platform/environment.h"
#include "platform/shell.h"

void doorSuspendComm() {
    // A second call returns here, so a line already let go is not drained or released twice.
    if (!doorState.fossilActive) return;
    doorState.fossilActive = false;
    lineDrain();
    lineRelease();
}

void doorResumeComm() {
    // On failure fossilActive keeps the false that doorSuspendComm set, and doorDosShell still
    // goes on to restore the screen and the activity.
    if (lineOpen()) {
        doorState.fossilActive = true;
    } else {
        doorLogEvent("the caller's line could not be opened again");
        screenWriteText("Somebody stole the Fossil driver! Switching to BIOS comm.");
        screenNewLine();
    }
    lineSetRate(doorState.baudRate);
}

void doorDosShell() {
    DoorActivity before = doorCurrentActivity();
    doorSetActivity("sysop's shell");
    saveLocalScreen();
    if (!doorState.localMode) doorSuspendComm();
    // The sysop's command interpreter: COMSPEC as on DOS, else the login
    // shell, else the system's.
    std::string program = environmentValue("COMSPEC");
    if (program.empty()) program = environmentValue("SHELL");
    if (program.empty()) program = "/bin/sh";
    doorLogEvent("shell start: " + program);
    shellRun(program);
    doorLogEvent("shell end");
    if (!doorState.localMode) doorResumeComm();
    restoreLocalScreen();
    doorRestoreActivity(before);
}
