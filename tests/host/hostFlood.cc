/*
 * Pours generated bytes into the caller's line and drains the door's output in the same loop,
 * since a door blocked on its own output would stop taking input. The FloodStream holds the
 * generator and the count produced, so a second call with it goes on where the generator stood.
 */
#include "tests/host/hostFlood.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include <string>

// One draw settles a whole piece: pick 0 to 29 of 1000 a broken sequence, 30 to 35 NULs, 36 to 41
// 0xFF, the rest a single byte. Pieces are never cut, so out can end up to 31 bytes past size.
static void appendFlood(FloodStream& stream, std::string& out, size_t size) {
    static const char* const broken[] = {"\x1b", "\x1b[", "\x1b[7", "\x1b[12;", "\x1b[Z", "\x1b[99;99",
                                         "\x1b[\x1b[", "\x1bO"};
    while (out.size() < size && stream.produced < FloodStream::limit) {
        uint32_t r = stream.random();
        uint32_t pick = r % 1000;
        std::string piece;
        if (pick < 30) {
            piece = broken[(r >> 10) % (sizeof broken / sizeof broken[0])];
        } else if (pick < 36) {
            piece.assign(1 + (r >> 12) % 32, '\0');
        } else if (pick < 42) {
            piece.assign(1 + (r >> 12) % 32, '\xff');
        } else {
            piece.assign(1, char(r >> 16));
        }
        stream.produced += piece.size();
        out += piece;
    }
}

uint64_t hostFlood(HostDoor& door, FloodStream& stream, int ms) {
    int64_t deadline = hostNowUs() + int64_t(ms) * 1000;
    uint64_t accepted = 0;
    std::string pending;
    while (hostNowUs() < deadline && door.caller.fd >= 0 && !door.exited) {
        if (pending.empty()) appendFlood(stream, pending, 4096);
        if (pending.empty()) break;
        ssize_t n = write(door.caller.fd, pending.data(), pending.size());
        if (n > 0) {
            accepted += uint64_t(n);
            // A write may take only part; the rest stays in front for the next turn, which keeps
            // the order.
            pending.erase(0, size_t(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
        // The door's output is read as it comes; a full line is waited on a
        // millisecond.
        if (n > 0) {
            hostReadWithin(door, 0);
        } else {
            hostPump(door, 1);
        }
    }
    if (door.caller.kind == HostLine::pty && door.caller.slaveFd >= 0) tcflush(door.caller.slaveFd, TCIFLUSH);
    return accepted;
}
