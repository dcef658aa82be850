/*
 * Sends a buffer from the first byte not yet taken until none is left, and sorts each failure into
 * trying again, waiting for room or giving up with errno set.
 */
#include "platform/posix/fullWrite.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/posix/posixShared.h"

static ssize_t writeSome(int fd, const char* data, size_t size, bool socket) {
    if (socket) return ::send(fd, data, size, MSG_NOSIGNAL);
    return ::write(fd, data, size);
}

bool fullWrite(int fd, const void* data, size_t size, FullWritePatience patience) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    int stalls = 0;
    while (done < size) {
        ssize_t n = writeSome(fd, bytes + done, size - done, patience.socket);
        if (n > 0) {
            done += static_cast<size_t>(n);
            stalls = 0;
            continue;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bool wouldBlock = errno == EAGAIN || errno == EWOULDBLOCK;
        if (patience.stalls == 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (errno != EINTR && !wouldBlock) return false;
        // With stalls at 3, the fourth failure in a row ends the write, and ETIMEDOUT replaces the
        // EAGAIN or EINTR.
        if (++stalls > patience.stalls) {
            errno = ETIMEDOUT;
            return false;
        }
        if (wouldBlock) {
            struct pollfd room = {fd, POLLOUT, 0};
            // The deadline is absolute, so a waitMs of 250 is now plus 250000. The next write
            // shows whether room came.
            posixWaitOn(clockMicros() + int64_t{patience.waitMs} * 1000, 0, &room, 1);
        }
    }
    return true;
}
