#include "door/watched/doorWatch.h"

#include <cstdio>

#include "door/state/doorState.h"
#include "door/state/doorSwitches.h"
#include "platform/clock.h"
#include "platform/commandLine.h"
#include "platform/nodeWatch.h"
#include "platform/terminal.h"
#include "watch/watch.h"

static std::string timeOfDayText() {
    TimeOfDay now;
    clockTimeOfDay(now);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100, now.second % 100);
    return text;
}

void doorWatchStatus() {
    const DoorState& d = doorState;
    WatchNodeStatus status;
    status.node = d.nodeNumber;
    status.caller = d.userFirstName + " " + d.userLastName;
    status.activity = doorState.activity;
    status.since = doorState.activitySince;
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
    nodeWatchSetStatus(status);
}

void doorSetActivity(const std::string& what) {
    doorState.activity = what;
    doorState.activitySince = timeOfDayText();
    doorWatchStatus();
}

DoorActivity doorCurrentActivity() { return DoorActivity{doorState.activity, doorState.activitySince}; }

void doorRestoreActivity(const DoorActivity& activity) {
    doorState.activity = activity.what;
    doorState.activitySince = activity.since;
    doorWatchStatus();
}

// A watcher's typing follows the screen from now on, not a key that asked
// for one before.
void doorSysopScreenOpened() {
    ++doorState.sysopScreens;
    doorState.watchScreenAsked = false;
}

void doorSysopScreenClosed() {
    if (doorState.sysopScreens > 0) --doorState.sysopScreens;
    doorState.watchScreenAsked = false;
}

DoorActivity doorSysopScreenBegin(const std::string& what) {
    DoorActivity before = doorCurrentActivity();
    doorSetActivity(what);
    doorSysopScreenOpened();
    return before;
}

void doorSysopScreenEnd(const DoorActivity& before) {
    doorSysopScreenClosed();
    doorRestoreActivity(before);
}

void doorWatchStart() {
    // A caller's door offers it even where it has a terminal: a host may give
    // the door a terminal of its own that nobody looks at (ENiGMA's socket
    // mode). A local game offers it only where it runs headless.
    if (!doorState.localMode || !terminalPresent()) nodeWatchOpen(doorState.nodeNumber);
    doorWatchStatus();
}

void doorWatchEndsBy(const std::string& how) {
    if (doorState.watchEndingGiven) return;
    doorState.watchEndingGiven = true;
    nodeWatchSetEnding(how);
}

bool doorWatchCommand(int& code) {
    DoorSwitch first = doorSwitchOf(commandLineParameter(1));
    if (first == switchWho) {
        code = watchWho();
        return true;
    }
    if (first == switchWatch) {
        code = watchNode(commandLineParameter(2));
        return true;
    }
    return false;
}
