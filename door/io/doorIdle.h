// The idle limit of every wait for the caller: a warning after IDLEWARN
// minutes without a key, and the end after IDLEEND minutes, counted from the
// start of the wait on the monotonic clock (a change of the time of day
// neither shortens nor stretches it). A host that keeps the line open after
// the caller has gone therefore never holds the door for longer than that.
#pragma once

#include <cstdint>
#include <string>

struct DoorIdleWait {
    int64_t startMicros;
    bool warned;
};

// A wait that starts now.
DoorIdleWait doorIdleStart();
// Sleeps until a key is waiting from either side (true) or the idle end has
// come (false). The warning line is written once per wait when it falls due.
bool doorIdleUntilKey(DoorIdleWait& wait);
// Waits for a key the game takes and returns it; 0 when the idle end has
// come. What gives the game no key (F5, Home, an unknown sequence, a sysop's
// key) is dropped and is no activity: the idle time runs on.
uint8_t doorIdleTakeKey(DoorIdleWait& wait);
// "Warning - you have been idle for 3 minutes." for the minutes given.
std::string doorIdleWarningText(int minutes);
// The idle end as the caller sees it: the reason noted for the log and the
// sysop's watchers, and the line that says the program ends.
void doorIdleEndNotice();
// The idle end of a wait of the door's own (the More prompt): the notice,
// then the end of the program.
[[noreturn]] void doorIdleEnd();
