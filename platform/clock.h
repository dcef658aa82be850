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
