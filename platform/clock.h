// Time of day, a monotonic clock and pauses.
#pragma once

#include <cstdint>

struct TimeOfDay {
    int hour;        // 0-23
    int minute;      // 0-59
    int second;      // 0-59
    int hundredths;  // 0-99
};

void clockTimeOfDay(TimeOfDay& time);

// Microseconds on a monotonic clock; only differences mean anything.
int64_t clockMicros();

// A pause of the given milliseconds (0 or less returns at once). What has been
// written to the local screen is on the terminal before the pause begins.
// While a caller's line is open, a hang-up ends the pause early.
void clockSleepMs(int milliseconds);
// A pause until the monotonic clock reads the given microseconds; returns at
// once when that moment has passed. Used for paces that must not drift.
void clockSleepUntil(int64_t micros);
// The number line's pause between two characters: as clockSleepUntil, but
// while nothing needs serving meanwhile (no watcher connected, no output
// queued for the caller, no key sequence half read, the watchers served
// within the last half second) it sleeps on the clock alone, which a door
// woken 79 times a line pays least for. A signal still ends it at once; a
// hang-up is seen by the next look for a key or write.
void clockPauseUntil(int64_t micros);
