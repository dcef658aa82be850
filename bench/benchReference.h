// The minimal reference programs the door's figures are set against. The
// benchmark runs them by starting itself in one of their modes on the same
// kind of line as the door.
#pragma once

#include <errno.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

inline int64_t referenceNowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

inline bool referenceKeyWaiting() {
    pollfd in = {0, POLLIN, 0};
    return poll(&in, 1, 0) > 0;
}

inline void referencePut(const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = write(1, s, n);
        if (w <= 0) _exit(0);
        s += w;
        n -= size_t(w);
    }
}

inline void referenceSleepUntil(int64_t us) {
    timespec t = {time_t(us / 1000000), long(us % 1000000) * 1000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// The waiting reference: blocked in poll(-1) on standard input for ever.
[[noreturn]] inline void referenceWaitPoll() {
    pollfd in = {0, POLLIN, 0};
    for (;;) poll(&in, 1, -1);
}

// The reference writer: a prompt, then per key a line of 79 bytes at
// absolute deadlines periodMs apart, checking for a key right after each
// pause and after each byte as the door does; a key stops it with "*".
// preMs pass from the key to "Pull!", postMs from the "*" to the next prompt.
[[noreturn]] inline void referencePaceWriter(int periodMs, int preMs, int postMs) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    if (isatty(0)) {
        termios t;
        tcgetattr(0, &t);
        cfmakeraw(&t);
        tcsetattr(0, TCSANOW, &t);
    }
    const char line[] = "-        I         I         I         I         I         I         I        -";
    char key;
    for (;;) {
        referencePut("\r\nHit any key", 13);
        if (read(0, &key, 1) != 1 || key == 'q') _exit(0);
        if (preMs > 0) referenceSleepUntil(referenceNowUs() + preMs * 1000LL);
        referencePut("Pull!\r\n\x1b[13;1f \r\n", 17);
        while (referenceKeyWaiting() && read(0, &key, 1) == 1) {
        }
        int64_t deadline = referenceNowUs();
        bool stopped = false;
        for (int i = 0; i < 79 && !stopped; ++i) {
            deadline += periodMs * 1000LL;
            referenceSleepUntil(deadline);
            if (referenceKeyWaiting()) break;
            referencePut(line + i, 1);
            stopped = referenceKeyWaiting();
        }
        while (referenceKeyWaiting() && read(0, &key, 1) == 1) {
        }
        referencePut("*\r\n", 3);
        if (postMs > 0) referenceSleepUntil(referenceNowUs() + postMs * 1000LL);
    }
}

// Runs this program in the reference mode argv names, if any, and ends it
// there; returns when argv names none.
// The replaying reference: the bytes a door sent in one game, at the same
// moments, and nothing else. The trace (made by the benchmark from what the
// caller read) is a sequence of "K n\n" followed by n bytes: wait for the
// caller's key of n bytes, whose arrival is the moment that follows count
// from; and "W us n\n" followed by n bytes: write them us after that moment
// (the program's start before the first key).
[[noreturn]] inline void referenceReplay(const char* path) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::string trace;
    if (FILE* f = fopen(path, "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) trace.append(buffer, n);
        fclose(f);
    }
    int64_t from = referenceNowUs();
    size_t at = 0;
    while (at < trace.size()) {
        char kind = trace[at];
        char* end = nullptr;
        long long us = 0, n = 0;
        if (kind == 'W') {
            us = strtoll(trace.c_str() + at + 2, &end, 10);
            n = strtoll(end, &end, 10);
        } else {
            n = strtoll(trace.c_str() + at + 2, &end, 10);
        }
        size_t data = size_t(end - trace.c_str()) + 1;
        if (kind == 'K') {
            char key[64];
            for (long long got = 0; got < n;) {
                ssize_t r = read(0, key, size_t(std::min<long long>(n - got, sizeof key)));
                if (r <= 0) _exit(0);
                got += r;
            }
            from = referenceNowUs();
        } else {
            referenceSleepUntil(from + us);
            referencePut(trace.data() + data, size_t(n));
        }
        at = data + size_t(n);
    }
    _exit(0);
}

inline void referenceModeIfAsked(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--replay") referenceReplay(argv[2]);
    if (argc == 2 && std::string(argv[1]) == "--first-byte") {
        // The start-up reference: a byte on the line at once, then wait for
        // the host to hang up.
        ssize_t n = write(1, "x", 1);
        char b;
        while (n >= 0 && read(0, &b, 1) > 0) {
        }
        exit(0);
    }
    if (argc == 2 && std::string(argv[1]) == "--wait-poll") referenceWaitPoll();
    if (argc == 5 && std::string(argv[1]) == "--pace-writer")
        referencePaceWriter(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
}
