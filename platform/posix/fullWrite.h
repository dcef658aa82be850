// Writing all of a buffer to a descriptor, with a stated patience for one
// that takes nothing: the one write-until-done loop of the POSIX platform.
#pragma once

#include <cstddef>

struct FullWritePatience {
    // 0: an interrupted write is tried again without limit and "would block"
    // ends the write. More: each interruption or "would block" in a row
    // counts, and the write gives up after this many; any progress starts
    // the count again.
    int stalls;
    // How long to wait for room after "would block", in milliseconds.
    int waitMs;
    // A socket: written with send and no SIGPIPE for a peer that has gone.
    bool socket;
};

// Blocking files and streams: no patience for a descriptor that would block.
constexpr FullWritePatience fullWriteBlocking = {0, 0, false};

// True when every byte was written; otherwise errno tells why (ENOSPC for a
// descriptor that took nothing without an error, ETIMEDOUT when the patience
// ran out) and the bytes not written are lost.
bool fullWrite(int fd, const void* data, size_t size, FullWritePatience patience);
