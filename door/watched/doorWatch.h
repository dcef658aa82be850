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
// headless, offers its local screen to its node's watchers.
void doorWatchStart();
// The caller's name and time left for the node's listers; called at
// every status update.
void doorWatchStatus();
// How the node is ending, for its watchers; the first reason given stands.
void doorWatchEndsBy(const std::string& how);
// Takes what the node's watchers sent, in the order it came; called before
// the door looks for a local key. Their keys that pass (doorWatchKeys.h) go
// to the local keyboard; typing passes only for a sysop's screen, one open
// or one whose key still waits to be taken. Alt-D gets its watcher a note.
// When the last watcher leaves while a sysop's screen waits for the sysop,
// the screen is given ESC, so that the caller is not left waiting for
// nobody. The waits for a key (waitForInput, waitForLocalInput) end while
// anything is left untaken, so a loop that waits with them takes it first,
// as doorWaitChar, doorKeyPressed and doorLocalKey do.
void doorWatchTakeInput();

// When the first parameter is /WHO or /WATCH: runs it and gives its exit
// code in code; false for every other start.
bool doorWatchCommand(int& code);
