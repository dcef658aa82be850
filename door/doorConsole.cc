/*
 * Keeps the node console informed of who is playing, what is going on and how much time is left.
 * The activity and the count of open sysop screens live in doorState; each change of activity is
 * published at once through doorConsoleStatus. doorConsoleCommand answers the who and watch
 * switches.
 */
#include "door/doorConsole.h"

#include <cstdio>

#include "door/doorState.h"
#include "door/doorSwitches.h"
#include "door/doorSysop.h"
#include "platform/clock.h"
#include "platform/commandLine.h"
#include "platform/nodeConsole.h"
#include "platform/terminal.h"

static std::string timeOfDayText() {
    TimeOfDay now;
    clockTimeOfDay(now);
    char text[16];
    // The remainders keep each field to two digits, so the text fits the buffer.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
    return text;
}

void doorConsoleStatus() {
    const DoorState& d = doorState;
    NodeConsoleStatus status;
    status.node = d.nodeNumber;
    status.caller = d.userFirstName + " " + d.userLastName;
    status.activity = doorState.activity;
    status.since = doorState.activitySince;
    // When this is false, secondsLeft stays 0 and says nothing about the time left.
    status.timed = d.statusLineOn && d.timeCheckOn;
    status.secondsLeft = 0;
    if (status.timed) {
        TimeOfDay now;
        clockTimeOfDay(now);
        ElapsedTime elapsed = timeSinceStart(now.hour, now.minute, now.second);
        int spent = 3600 * elapsed.hours + 60 * elapsed.minutes + elapsed.seconds;
        // A limit of 60 minutes, a credit of 5 and 10:30 spent give 3900 - 630 = 3270 seconds. The
        // result goes below zero once the time is overspent.
        status.secondsLeft = 60 * (d.timeLimitMinutes + d.timeCredit) - spent;
    }
    status.measuredMicros = clockMicros();
    nodeConsoleSetStatus(status);
}

void doorSetActivity(const std::string& what) {
    doorState.activity = what;
    doorState.activitySince = timeOfDayText();
    doorConsoleStatus();
}

DoorActivity doorCurrentActivity() { return DoorActivity{doorState.activity, doorState.activitySince}; }

// Sets the fields directly, because doorSetActivity would replace the earlier start time with the
// present one.
void doorRestoreActivity(const DoorActivity& activity) {
    doorState.activity = activity.what;
    doorState.activitySince = activity.since;
    doorConsoleStatus();
}

void doorSysopScreenOpened() {
    ++doorState.sysopScreens;
    nodeConsoleSysopScreen(true);
}

// Screens can nest: with two open, closing one leaves the count at 1 and the console is still told
// true. The count does not go below zero.
void doorSysopScreenClosed() {
    if (doorState.sysopScreens > 0) --doorState.sysopScreens;
    nodeConsoleSysopScreen(doorState.sysopScreens > 0);
}

DoorActivity doorSysopScreenBegin(const std::string& what) {
    // Must be taken before doorSetActivity overwrites it; the caller hands it back to
    // doorSysopScreenEnd.
    DoorActivity before = doorCurrentActivity();
    doorSetActivity(what);
    doorSysopScreenOpened();
    return before;
}

void doorSysopScreenEnd(const DoorActivity& before) {
    doorSysopScreenClosed();
    doorRestoreActivity(before);
}

void doorConsoleStart() {
    // A caller's door offers it even where it has a terminal: a host may give
    // the door a terminal of its own that nobody looks at (ENiGMA's socket
    // mode). A local game offers it only where it runs headless.
    if (!doorState.localMode || !terminalPresent()) nodeConsoleOpen(doorState.nodeNumber);
    doorConsoleStatus();
}

// The code is set only when the result is true.
bool doorConsoleCommand(int& code) {
    DoorSwitch first = doorSwitchOf(commandLineParameter(1));
    if (first == switchWho) {
        code = nodeConsoleWho();
        return true;
    }
    if (first == switchWatch) {
        code = nodeConsoleWatch(commandLineParameter(2));
        return true;
    }
    return false;
}
