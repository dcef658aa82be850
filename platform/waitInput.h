// The one blocking wait of the door: sleeps in the operating system until a
// local key or a byte from the caller's line is waiting, what a watcher of
// the node sent is kept for the door (nodeWatchTakeInput), the caller's line
// hangs up, or the monotonic clock reaches the deadline (a negative deadline
// means none). Returns at once when something is already waiting. What has
// been written to the local screen is on the terminal before it sleeps.
#pragma once

#include <cstdint>

void waitForInput(int64_t deadlineMicros);

// The same wait for the sysop's own screens: a local key, a watcher's input
// or the caller's hang-up ends it; bytes from the caller wait in the line.
void waitForLocalInput(int64_t deadlineMicros);
