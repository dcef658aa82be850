#include "game/rangedoorStart.h"

#include "codec/screen.h"
#include "console/ansiLocal.h"
#include "door/io/doorOutput.h"
#include "door/startup/doorCallerLine.h"
#include "door/startup/doorControlFile.h"
#include "door/startup/doorStartup.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "game/commandSwitches.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "platform/random.h"
#include "platform/terminal.h"
#include "ranks/bulletin.h"

void rangedoorStart() {
    // These answer on standard output without the screen or the door.
    answerCommandSwitches();
    // The watch commands, before any file of the door is read.
    int watchCode = 0;
    if (doorWatchCommand(watchCode)) exitProgram(watchCode);
    doorNameCallerLine();
    // The local screen in memory, drawn on the sysop's terminal when there is one.
    screenReset(25);
    terminalStart();
    ansiDriverStartup();
    TimeOfDay now;
    clockTimeOfDay(now);
    randomSeed(static_cast<uint32_t>(((now.hour * 60 + now.minute) * 60 + now.second) * 100 + now.hundredths));
    // The title block and the colours leave in one write (or at the first
    // wait, or before an exit, when start-up has one).
    doorBatchBegin();
    doorInit(doorControlFileName);
    bulletinSetBoardName(doorState.controlBbsName);
    doorWatchStart();
    doorState.programName = doorCut("ClayVorantis", doorProgramNameWidth);
    doorState.graphicsLevel = 3;
    doorSetBackground(0);
    doorSetForeground(3);
    doorState.morePromptOn = false;
    doorBatchEnd();
}
