/*
 * Clamps minutes to 16 bits: 40000 gives 32767, -40000 gives -32768.
 */
#include "door/doorMinutes.h"

int16_t doorMinutesFromNumber(int32_t minutes) {
    if (minutes > INT16_MAX) return INT16_MAX;
    if (minutes < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(minutes);
}
