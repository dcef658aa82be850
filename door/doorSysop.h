// The sysop's hot keys, the status line, the caller's time limit and the end
// on carrier loss; all of it runs inside the key wait.
#pragma once

#include <cstdint>

struct ElapsedTime {
    int16_t hours, minutes, seconds;
};

// 0 when the scan code was a sysop key and has been carried out, else the
// scan code unchanged.
uint8_t doorSysopKey(uint8_t scanCode);
void doorSysopHelp();
// The sysop's arrow keys: minutes added to (or taken from) the caller's time,
// the whole allowance held in 0 to the most minutes a caller is given.
void doorChangeTimeCredit(int minutes);
[[noreturn]] void doorCarrierLost();
void doorUpdateStatus();
ElapsedTime timeSinceStart(int hour, int minute, int second);
int16_t doorMinutesLeft();
// One key from the local keyboard only, for the sysop's own screens; the
// caller is not read meanwhile. An extended key is taken whole. A caller who
// hangs up meanwhile ends the door at once, as in every other wait.
uint8_t doorLocalKey();
