#include "door/startup/doorStartup.h"

#include "codec/outsideText.h"
#include "codec/screen.h"
#include "codec/textUtil.h"
#include "console/screenUtil.h"
#include "door/io/doorOutput.h"
#include "door/log/doorLog.h"
#include "door/startup/doorCallerLine.h"
#include "door/startup/doorControlFile.h"
#include "door/startup/doorDropFile.h"
#include "door/startup/doorPortInfo.h"
#include "door/startup/doorStartFolder.h"
#include "door/startup/doorTerminal.h"
#include "door/state/doorLocal.h"
#include "door/state/doorState.h"
#include "door/state/doorSwitches.h"
#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/commandLine.h"
#include "platform/exitChain.h"
#include "platform/keyboard.h"
#include "program/programInfo.h"

FolderListing doorStartFolder;

// Clears the whole local screen and confines writing to the rows above the
// status line.
static void setLocalWindow() {
    screenSetWindow(1, 1, screenColumns, doorState.screenRows);
    screenClearWindow();
    screenSetWindow(1, 1, screenColumns, doorState.screenRows - 1);
}

// The screen takes no more rows than the sysop's terminal shows (24 at
// least): with 43LINE the terminal is first asked for 43, once the door knows
// it is the sysop's and not the caller's line; a 25-row screen on a 24-row
// terminal plays on 24. What is on the screen and the cursor stay where they are.
static void fitScreenToTerminal() {
    DoorState& d = doorState;
    int fitRows = doorTerminalFitRows();
    if (!d.lines43 && (fitRows == 0 || fitRows == d.screenRows)) return;
    int column = screenWhereX();
    int row = screenWhereY();
    if (d.lines43) fitRows = fitLinesToTerminal();
    if (fitRows != localScreen.rows) screenSetRows(fitRows);
    d.screenRows = static_cast<int16_t>(fitRows);
    screenSetWindow(1, 1, screenColumns, d.screenRows - 1);
    screenGotoXY(column, row < d.screenRows - 1 ? row : d.screenRows - 1);
}

static std::string promptName(const std::string& prompt) {
    doorLocalLine(prompt);
    screenWriteText(">");
    return upperCase(outsideTextClean(keyboardReadLine(doorTextWidth), doorNameWidth));
}

static void localStartup(const std::string& parameter) {
    DoorState& d = doorState;
    d.localMode = true;
    screenClearWindow();
    doorLocalLine("Local mode operation enabled.");
    doorLocalLine("");
    if (parameter == "/S") {
        d.userFirstName = d.sysopFirstName;
        d.userLastName = d.sysopLastName;
        doorLocalLine("Sysop Fast-Logon. Assuming user name of : " + d.userFirstName + " " + d.userLastName);
    } else {
        d.userFirstName = promptName("Please enter your first name:");
        d.userLastName = promptName("Please enter your last name:");
    }
    d.graphicsLevel = 3;
    d.timeLimitMinutes = 120;
    d.accessLevel = 255;
}

void doorHelpScreen() {
    screenClearWindow();
    doorLocalLine("");
    doorLocalLine(std::string("GateWright door runtime, version ") + systemVersion);
    doorLocalLine("A door runtime for BBS games on Linux");
    doorLocalLine("");
    doorLocalLine("");
    doorLocalLine("   GateWright -=- Command Line options");
    doorLocalLine("");
    doorLocalLine("            /L - Local mode");
    doorLocalLine("            /M - Maintenance (optional)");
    doorLocalLine("            /S - Sysop Fast-Logon");
    doorLocalLine("");
    exitProgram(0);
}

void doorShowTitle() {
    doorWriteLine("");
    doorWriteLine(std::string("GateWright door runtime, version ") + systemVersion);
    doorWriteLine("(C) Quorvane Computer Systems");
    doorWriteLine("");
}

void doorShutdown() {
    DoorState& d = doorState;
    doorLogEnd(exitCurrentCode());
    if (!d.localMode && d.fossilActive) {
        lineDrain();
        screenWriteText("De-initializing fossil.");
        screenNewLine();
        lineRelease();
    }
    if (d.exitTo25 && d.lines43) setLines25();
    exitSetHandler(d.previousExitHandler);
}

static void recordStartTime() {
    TimeOfDay now;
    clockTimeOfDay(now);
    doorState.startTime = DoorStartTime{static_cast<uint16_t>(now.hour), static_cast<uint16_t>(now.minute),
                                        static_cast<uint16_t>(now.second),
                                        static_cast<uint16_t>(now.hundredths)};
    doorState.startMicros = clockMicros();
}

// The state a run starts from, before the control file is read.
static void resetForRun() {
    DoorState& d = doorState;
    d.screenRows = 25;
    setLocalWindow();
    d.nodeNumber = 0;
    d.pushedBackKey = 0;
    d.stackedInput.clear();
    d.fossilActive = false;
    d.previousExitHandler = exitSetHandler(doorShutdown);
    d.programName = "Ruzo Vuzezu";
    d.statusRedraw = true;
    d.filterToggle = false;
    d.filterShown = false;
}

// A start for a caller: the drop file says who and where. From here the
// local screen keeps off the caller's line; it stays off whenever a line can
// carry a caller, whatever the drop file says.
static void remoteStartup() {
    lineSetRemoteCaller(true);
    doorReadDropFile();
    doorKeepCallerOnLine();
    doorRequireCallerLine();
    lineSetRemoteCaller(!doorState.localMode);
    doorShowPortInfo();
}

static void maintenanceStartup() {
    DoorState& d = doorState;
    d.localMode = true;
    d.userFirstName = "SYSTEM";
    d.userLastName = "MAINT";
    d.timeLimitMinutes = 120;
    d.graphicsLevel = 3;
}

// The caller's line taken up. There is no other way to reach the caller:
// the door ends rather than play to nobody.
static void openCallerLine() {
    DoorState& d = doorState;
    lineSetTelnet(d.telnetOn);
    lineSetStallLimit(d.stallSeconds);
    if (lineOpen()) {
        d.fossilActive = true;
        doorLocalLine("Fossil initialized, setting baud rate.");
    } else {
        doorCallerLineFailed();
    }
    lineSetRate(d.baudRate);
}

void doorInit(const std::string& controlFileName) {
    DoorState& d = doorState;
    doorLogBegin();
    resetForRun();
    doorStartFolder = FolderListing{};

    doorReadControlFile(controlFileName);
    setLocalWindow();
    setLocalForeground(d.textForeground);
    setLocalBackground(d.textBackground);
    d.normalForeground = d.textForeground;
    d.normalBackground = d.textBackground;

    std::string parameter = upperCase(commandLineParameter(1));
    DoorSwitch start = doorSwitchOf(parameter);
    if (start == switchHelp) doorHelpScreen();
    recordStartTime();

    bool local = start == switchLocal || start == switchSysopLocal;
    bool maintenance = start == switchMaintenance;
    if (local || maintenance) doorRequireLocalTerminal(parameter);
    if (local) {
        localStartup(parameter);
    } else if (!maintenance) {
        remoteStartup();
    }
    fitScreenToTerminal();
    if (maintenance) maintenanceStartup();
    d.ansiColors = d.graphicsLevel >= 3;
    doorStartFolder = FolderListing{};
    if (!d.localMode) openCallerLine();
    doorSetForeground(d.normalForeground);
    doorSetBackground(d.normalBackground);
    d.morePromptOn = true;
    d.linesSinceMore = 1;
    d.timeCheckOn = true;
    d.timeCredit = 0;
    d.timeLimitMargin = 2;
    doorShowTitle();
    d.userFirstName = upperCase(doorCut(d.userFirstName, doorNameWidth));
    d.userLastName = upperCase(doorCut(d.userLastName, doorNameWidth));
    d.stackingAllowed = true;
    doorLogStart();
    doorLogCheckFolder();
}
