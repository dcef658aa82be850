// Shared set-up and checks of the fuzz targets that run the door's pieces on
// the platform test double; only the fake's FakeProgramExit (the
// program ended, a clean end) and FakeStall (input ran out) may come out of
// them, and each target catches exactly those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzCheck.h"

// A fresh fake platform and a door state as a remote start leaves it with a
// caller on the line, colours on, no status line.
void fuzzStartRemoteDoor();
// Puts the local ANSI interpreter into the same state whatever earlier
// inputs left in it: showing text, no bold or blink, saved position (1, 1).
// Clears the fake platform afterwards.
void fuzzResetAnsi();

// Every text field of the door state within its width.
void fuzzCheckDoorFields();
// The local screen's cursor inside the window and the window inside the
// screen.
void fuzzCheckCursor();

