#include "door/io/doorIdle.h"

#include "door/io/doorInput.h"
#include "door/io/doorOutput.h"
#include "door/log/doorLog.h"
#include "door/state/doorState.h"
#include "platform/clock.h"
#include "platform/exitChain.h"

// The limits count in hundredths of a second: the warning comes with the
// first hundredth past its minute, as does the end.
static const int64_t microsPerHundredth = 10000;
static const int64_t hundredthsPerMinute = 6000;

DoorIdleWait doorIdleStart() { return DoorIdleWait{clockMicros(), false}; }

std::string doorIdleWarningText(int minutes) {
    return "Warning - you have been idle for " + std::to_string(minutes) +
           (minutes == 1 ? " minute." : " minutes.");
}

bool doorIdleUntilKey(DoorIdleWait& wait) {
    const DoorState& d = doorState;
    int64_t warnAfter = d.idleWarnMinutes * hundredthsPerMinute;
    int64_t endAfter = d.idleEndMinutes * hundredthsPerMinute;
    // No warning when it would not come before the end.
    bool warns = d.idleWarnMinutes > 0 && d.idleWarnMinutes < d.idleEndMinutes;
    for (;;) {
        if (doorKeyPressed()) return true;
        int64_t elapsed = (clockMicros() - wait.startMicros) / microsPerHundredth;
        if (warns && !wait.warned && elapsed > warnAfter) {
            doorWriteLine(doorIdleWarningText(d.idleWarnMinutes));
            wait.warned = true;
        }
        if (elapsed > endAfter) return false;
        // Sleep until a key comes or the next limit falls due.
        int64_t due = (warns && !wait.warned ? warnAfter : endAfter) + 1;
        doorSleepUntilInput(wait.startMicros + due * microsPerHundredth);
    }
}

uint8_t doorIdleTakeKey(DoorIdleWait& wait) {
    for (;;) {
        uint8_t key = doorTakeKey();
        if (key != 0) return key;
        if (!doorIdleUntilKey(wait)) return 0;
    }
}

void doorIdleEndNotice() {
    doorLogEndsBy("idle too long");
    doorWriteLine("You have been idle for too long.  Ending program...");
}

void doorIdleEnd() {
    doorIdleEndNotice();
    exitProgram(0);
}
