#include "door/watched/doorWatch.h"

#include <cstddef>
#include <cstdint>

#include "codec/watchProtocol.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatchKeys.h"
#include "platform/keyboard.h"
#include "platform/nodeWatch.h"

// A watcher's typing goes to the door only for a sysop's screen: one that is
// open, or one whose key still waits to be taken (the door opens it when it
// reads that key). Otherwise the door would take it as the caller's keys.
static bool typingPasses() {
    return doorState.sysopScreens > 0 || (doorState.watchScreenAsked && keyboardKeyWaiting());
}

static void takeKeys(const NodeWatchInput& input) {
    uint8_t keys[2 * watchRequestMaxPayload];
    WatchKeysResult result = watchFilterKeys(reinterpret_cast<const uint8_t*>(input.keys.data()), input.keys.size(),
                                             typingPasses(), keys, sizeof keys);
    if (result.screenAsked) doorState.watchScreenAsked = true;
    for (size_t at = 0; at < result.count;) {
        int length = keys[at] == 0 ? 2 : 1;
        nodeWatchQueueKey(keys + at, length, input.arrivedMicros);
        at += static_cast<size_t>(length);
    }
    if (result.shellRefused) nodeWatchNote(input.watcher, "The shell (Alt-D) is not offered through the console.");
}

void doorWatchTakeInput() {
    NodeWatchInput input;
    while (nodeWatchTakeInput(input)) {
        if (input.what == NodeWatchEvent::keys) {
            takeKeys(input);
            continue;
        }
        // A watcher's coming only ends the wait: the door's next look draws
        // the status line for it.
        if (input.what != NodeWatchEvent::lastWatcherLeft) continue;
        // A sysop's screen waits for a key that nobody can now give.
        const uint8_t escape = 27;
        if (doorState.sysopScreens > 0) nodeWatchQueueKey(&escape, 1, input.arrivedMicros);
    }
}
