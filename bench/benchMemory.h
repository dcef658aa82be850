// Peak resident memory of the door through a game alone and among many,
// from the figures the pace, start-up and scale parts took.
#pragma once

#include "bench/benchPace.h"
#include "bench/benchScale.h"
#include "bench/benchStart.h"

// Prints the part's rows.
void benchMemoryPart(const PaceResult pace[2], const StartFiguresByLine& starts, const ScaleResult scale[3]);
