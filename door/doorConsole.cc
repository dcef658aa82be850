#include "door/doorConsole.h"

#include <cstdio>

#include "console/textUtil.h"
#include "door/doorState.h"
#include "door/doorSysop.h"
#include "platform/clock.h"
#include "platform/commandLine.h"
#include "platform/nodeConsole.h"
#include "platform/terminal.h"

struct DoorConsoleState {
    DoorActivity activity;
    int sysopScreens;
};

static DoorConsoleState consoleState = {{"starting", ""}, 0};

static std::string timeOfDayText() {
    TimeOfDay now;
    clockTimeOfDay(now);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
    return text;
}

void doorConsoleStatus() {
    const DoorState& d = doorState;
    NodeConsoleStatus status;
    status.node = d.nodeNumber;
    status.caller = d.userFirstName + " " + d.userLastName;
    status.activity = consoleState.activity.what;
    status.since = consoleState.activity.since;
    status.timed = d.statusLineOn && d.timeCheckOn;
    status.secondsLeft = 0;
    if (status.timed) {
        TimeOfDay now;
        clockTimeOfDay(now);
        ElapsedTime elapsed = timeSinceStart(now.hour, now.minute, now.second);
        int spent = 3600 * elapsed.hours + 60 * elapsed.minutes + elapsed.seconds;
        status.secondsLeft = 60 * (d.timeLimitMinutes + d.timeCredit) - spent;
    }
    status.measuredMicros = clockMicros();
    nodeConsoleSetStatus(status);
}

void doorSetActivity(const std::string& what) {
    consoleState.activity = DoorActivity{what, timeOfDayText()};
    doorConsoleStatus();
}

DoorActivity doorCurrentActivity() { return consoleState.activity; }

void doorRestoreActivity(const DoorActivity& activity) {
    consoleState.activity = activity;
    doorConsoleStatus();
}

void doorSetEnding(const std::string& how) { nodeConsoleSetEnding(how); }

void doorSysopScreenOpened() {
    ++consoleState.sysopScreens;
    nodeConsoleSysopScreen(true);
}

void doorSysopScreenClosed() {
    if (consoleState.sysopScreens > 0) --consoleState.sysopScreens;
    nodeConsoleSysopScreen(consoleState.sysopScreens > 0);
}

void doorConsoleStart() {
    if (!terminalPresent()) nodeConsoleOpen(doorState.nodeNumber);
    doorConsoleStatus();
}

bool doorConsoleCommand(int& code) {
    std::string first = upperCase(commandLineParameter(1));
    if (first == "/WHO") {
        code = nodeConsoleWho();
        return true;
    }
    if (first == "/WATCH") {
        code = nodeConsoleWatch(commandLineParameter(2));
        return true;
    }
    return false;
}
