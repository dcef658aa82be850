// The door's side of the sysop's console: what the door is doing and since
// when, how it is ending, and the console's commands (rangedoor /WHO,
// rangedoor /WATCH n), which run before anything else of the door.
#pragma once

#include <string>

struct DoorActivity {
    std::string what;
    std::string since;   // time of day it began, "HH:MM:SS"
};

// What the door is doing now ("intro", "level 2, round 3", "chat" ...),
// from this moment.
void doorSetActivity(const std::string& what);
DoorActivity doorCurrentActivity();
// Back to an earlier activity, with its own starting time (after a sysop's
// screen).
void doorRestoreActivity(const DoorActivity& activity);

// A sysop's screen that waits for the sysop opens / closes; nested ones
// count.
void doorSysopScreenOpened();
void doorSysopScreenClosed();
// A sysop's screen as a whole: opens it as the door's activity, and gives
// back the activity before it, which closing it restores.
DoorActivity doorSysopScreenBegin(const std::string& what);
void doorSysopScreenEnd(const DoorActivity& before);

// After doorInit: a door started for a caller, and a local one that runs
// headless, offers its local screen on its node's console.
void doorWatchStart();
// The caller's name and time left for the console's listers; called at
// every status update.
void doorWatchStatus();

// When the first parameter is /WHO or /WATCH: runs it and gives its exit
// code in code; false for every other start.
bool doorWatchCommand(int& code);
