// The sysop's hot keys, the status line, the caller's time limit and the end
// on carrier loss; all of it runs inside the key wait.
#pragma once

#include <cstdint>

// 0 when the scan code was a sysop key and has been carried out, else the
// scan code unchanged.
uint8_t doorSysopKey(uint8_t scanCode);
void doorSysopHelp();
// The sysop's arrow keys: minutes added to (or taken from) the caller's time,
// the whole allowance held in 0 to the most minutes a caller is given.
void doorChangeTimeCredit(int minutes);
// The end for a caller who has gone: the line hung up, or the caller took
// none of the door's output for the stall limit.
[[noreturn]] void doorCarrierLost();
void doorUpdateStatus();
// The caller's time counts on the monotonic clock from the start
// (doorState.startMicros): a step of the time of day changes nothing.
int16_t doorMinutesLeft();
// Ends the door for the caller's time limit once the minutes left fall
// below the margin (while the check and the status line are on); the moment
// that will happen, on the monotonic clock, for a wait's deadline (-1 while
// no limit runs).
void doorCheckTimeLimit();
int64_t doorTimeLimitMoment();
// One key from the local keyboard only, for the sysop's own screens; the
// caller is not read meanwhile. An extended key is taken whole. A caller who
// hangs up meanwhile ends the door at once, as in every other wait.
uint8_t doorLocalKey();
