/*
 * Holds the run's one state record and works out the time elapsed since its start time.
 */
#include "door/state/doorState.h"

DoorState doorState;

std::string doorCut(const std::string& value, size_t width) {
    return value.size() <= width ? value : value.substr(0, width);
}

ElapsedTime timeSinceStart(int hour, int minute, int second) {
    const DoorStartTime& start = doorState.startTime;
    // A smaller hour means midnight has passed: 23:50 to 0:10 counts as 24:10, giving 20 minutes.
    if (hour < start.hour) hour += 24;
    int32_t d = (3600 * hour + 60 * minute + second) -
                (3600 * start.hour + 60 * start.minute + start.second);
    ElapsedTime elapsed{0, 0, 0};
    if (d >= 3600) elapsed.hours = static_cast<int16_t>(d / 3600);
    d -= 3600 * (d / 3600);
    if (d >= 60) elapsed.minutes = static_cast<int16_t>(d / 60);
    d -= 60 * (d / 60);
    elapsed.seconds = static_cast<int16_t>(d);
    return elapsed;
}
