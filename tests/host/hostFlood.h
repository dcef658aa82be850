// A hostile caller's bytes poured into a door's line: random bytes from a
// fixed seed, with broken escape sequences and runs of NUL and 0xFF mixed in.
// The end-to-end tests and the benchmark flood a door with the same stream.
#pragma once

#include <cstdint>
#include <random>

#include "tests/host/doorHost.h"

// 10 MB at most, the same bytes in every run.
struct FloodStream {
    std::mt19937 random{20240611u};
    uint64_t produced = 0;
    static constexpr uint64_t limit = 10u * 1024 * 1024;
};

// Writes the stream to the caller's line as fast as the line takes it, for
// ms milliseconds, while reading the door's output; then drops what the line
// still holds unread (pty only), so that the door only has what it took in.
// Returns the bytes the line accepted.
uint64_t hostFlood(HostDoor& door, FloodStream& stream, int ms);
