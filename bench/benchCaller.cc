#include "bench/benchCaller.h"

#include <errno.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <cmath>

#include "bench/benchUtil.h"

const char* benchLineName(BenchLine line) {
    switch (line) {
    case BenchLine::localPty: return "local pty";
    case BenchLine::hostPty: return "caller pty";
    case BenchLine::socketSysop: return "caller socket";
    case BenchLine::socketHeadless: return "socket, headless";
    case BenchLine::socketTelnet: return "socket, telnet";
    }
    return "?";
}

bool benchLineIsSocket(BenchLine line) {
    return line == BenchLine::socketSysop || line == BenchLine::socketHeadless || line == BenchLine::socketTelnet;
}

HostDoorStart benchDoorStart(BenchLine line, const std::vector<std::string>& args, const std::string& dir,
                            const std::string& errorFile) {
    HostDoorStart start;
    start.args = args;
    start.dir = dir;
    start.minimalEnv = true;
    start.keepCallerSlave = false;
    start.caller = benchLineIsSocket(line) ? HostLine::socket : HostLine::pty;
    start.callerRows = line == BenchLine::localPty ? 26 : 25;
    start.sysop = line == BenchLine::socketSysop || line == BenchLine::socketTelnet;
    if (line == BenchLine::socketTelnet) {
        start.callerFd = 5;
        start.env = {"CLAYV_LINE=socket:5"};
    }
    start.control = start.sysop ? HostControl::sysop
                    : line == BenchLine::socketHeadless ? HostControl::none
                                                        : HostControl::caller;
    if (benchLineIsSocket(line)) start.errorFile = errorFile.empty() ? "/dev/null" : errorFile;
    return start;
}
// ---------------------------------------------------------------------------
// Scripts.

std::vector<CallerStep> callerGameSteps(int level, int rounds) {
    std::vector<CallerStep> s;
    for (int i = 0; i < 3; ++i) s.push_back({"any key to continue", " "});
    s.push_back({"Hit any key", " "});  // the rankings
    s.push_back({"-->", std::to_string(level) + "\r"});
    for (int r = 0; r < rounds; ++r) s.push_back({"Hit any key", " ", true});
    for (int i = 0; i < 3; ++i) s.push_back({"Hit any key", " "});  // average, title, rankings
    s.push_back({"Play again", "n"});
    s.push_back({"Thanks for playing", "", false, true});
    return s;
}

std::vector<CallerStep> callerReferenceSteps(int rounds) {
    std::vector<CallerStep> s;
    for (int r = 0; r < rounds; ++r) s.push_back({"Hit any key", " ", true});
    s.push_back({"Hit any key", "", false, true});
    return s;
}

// ---------------------------------------------------------------------------
// The calendar of exclusive mode.

static bool callerSlotsOverlap(int64_t a0, int64_t a1, const CallerSlot& b) { return a0 < b.to && b.from < a1; }

// The first moment from desiredUs at which a key starting a line offsetUs
// later and lasting lengthUs leaves every reserved span alone; reserves it.
static int64_t callerReserve(CallerSet& set, int64_t desiredUs, int64_t offsetUs, int64_t lengthUs, int& id) {
    int64_t t = std::max(desiredUs, set.linesFromUs - offsetUs);
    for (bool moved = true; moved;) {
        moved = false;
        for (const CallerSlot& s : set.slots)
            if (callerSlotsOverlap(t + offsetUs, t + offsetUs + lengthUs, s)) {
                t = s.to - offsetUs;
                moved = true;
            }
    }
    set.slots.push_back({t + offsetUs, t + offsetUs + lengthUs});
    id = int(set.slots.size()) - 1;
    return t;
}

static void callerRelease(CallerSet& set, Caller& c, int64_t nowUs) {
    if (c.slot < 0) return;
    CallerSlot& s = set.slots[size_t(c.slot)];
    s.to = std::min(s.to, nowUs + set.lineMarginUs / 4);
    if (s.from > s.to) s.from = s.to;
    c.slot = -1;
}

// ---------------------------------------------------------------------------
// The caller's side of a round.

static void callerFail(Caller& c, const std::string& why) {
    if (c.failed) return;
    c.failed = true;
    c.failure = why;
    hostSignal(c.proc, SIGKILL);
}

static std::string callerWhere(const Caller& c) {
    if (c.step < c.steps.size()) return "step " + std::to_string(c.step) + " (\"" + c.steps[c.step].waitText + "\")";
    return "the end";
}

// The round's target and direction, from the header before the prompt.
static void callerReadHeader(Caller& c, size_t promptPos) {
    size_t t = c.bytes.rfind(" Target: ", promptPos);
    c.target = (t != std::string::npos && t + 9 < c.bytes.size()) ? c.bytes[t + 9] - '0' : 0;
    size_t s = c.bytes.rfind("Starting at ", promptPos);
    c.fromOne = !(s != std::string::npos && s + 12 < c.bytes.size() && c.bytes[s + 12] == '7');
}

// A character after which the stopping key goes out: early in the line, so
// that a keyed round holds the calendar briefly (the door's loop is the same
// at every character), and far enough from the target that the round scores
// 4 or more (so the level ends after its five rounds), whichever of the next
// characters the key lands on.
static int callerChooseStopChar(CallerSet& set, const Caller& c) {
    std::vector<int> allowed;
    for (int k = 3; k <= 12; ++k) {
        bool far = true;
        for (int j = 0; j <= 2 && c.target > 0; ++j) {
            int p = c.fromOne ? k + j : 80 - (k + j);
            if (std::abs(10 * c.target - p) < 5) far = false;
        }
        if (far) allowed.push_back(k);
    }
    if (allowed.empty()) return 3;
    std::uniform_int_distribution<size_t> pick(0, allowed.size() - 1);
    return allowed[pick(set.random)];
}

static void callerSendNow(Caller& c, const std::string& key, int64_t nowUs) {
    if (c.proc.caller.fd < 0) return;
    if (c.recordTrace) c.keysSent.push_back({nowUs, key});
    ssize_t n = benchLineIsSocket(c.line) ? send(c.proc.caller.fd, key.data(), key.size(), MSG_NOSIGNAL)
                                               : write(c.proc.caller.fd, key.data(), key.size());
    (void)n;
    c.lastActivityUs = nowUs;
}

void callerHangUp(CallerSet& set, Caller& c) {
    if (c.proc.caller.fd < 0) return;
    epoll_ctl(set.epfd, EPOLL_CTL_DEL, c.proc.caller.fd, nullptr);
    close(c.proc.caller.fd);
    c.proc.caller.fd = -1;
    c.lineEof = true;
}

// Looks for what the caller waits for: a "<More>" pause, or the script's next
// prompt; schedules the answer.
static void callerAdvance(CallerSet& set, Caller& c, int64_t nowUs) {
    if (c.failed || c.scriptDone || c.sendAtUs >= 0 || c.held || c.lineState > 0) return;
    if (c.script == CallerScript::game) {
        size_t more = c.bytes.find("<More>", c.moreFrom);
        if (more != std::string::npos) {
            c.moreFrom = more + 6;
            c.sendKey = " ";
            c.sendIsStep = c.sendIsRound = false;
            c.sendAtUs = nowUs + set.reactionUs;
            return;
        }
    }
    if (c.step >= c.steps.size()) return;
    const CallerStep& st = c.steps[c.step];
    size_t at = c.bytes.find(st.waitText, c.searchFrom);
    if (at == std::string::npos) return;
    c.searchFrom = at + st.waitText.size();
    c.moreFrom = std::max(c.moreFrom, c.searchFrom);
    if (c.step == 0) c.firstPromptCpuSeconds = benchCpuSeconds(c.proc.pid);
    // At a prompt the door waits for the key, so its peak so far can be read
    // without racing its end.
    c.peakKiB = std::max(c.peakKiB, hostPeakKiB(c.proc.pid));
    if (st.finish) {
        c.scriptDone = true;
        set.heldChanged = true;
        c.reached = true;
        if (c.script == CallerScript::reference) callerHangUp(set, c);
        return;
    }
    c.sendKey = st.key;
    c.sendIsStep = true;
    c.sendIsRound = st.roundPress;
    c.sendAtUs = nowUs + set.reactionUs;
    if (st.roundPress) {
        callerReadHeader(c, at);
        // The round's plan: whether a key stops it, after which character and
        // how far into the pause.
        size_t r = size_t(c.round);
        c.roundKeyed = r < c.keyedRounds.size() && c.keyedRounds[r];
        if (c.roundKeyed) {
            c.keyAfterChar = callerChooseStopChar(set, c);
            // Phases from an evenly spread sequence (the golden ratio's
            // multiples), so that a few keys already cover the whole pause and
            // door and reference see the same phases.
            int i = set.phaseCounts[c.phaseGroup]++;
            double spread = std::fmod(0.5 + i * 0.6180339887498949, 1.0);
            c.keyPhaseUs = int64_t(spread * c.delayMs * 1000);
        }
        if (set.roundsTogether) {
            c.sendAtUs = -1;
            c.held = true;
            set.heldChanged = true;
        }
        if (set.exclusive) {
            // A whole line's "*" comes a pause after its 79th character; a
            // stopped line's after the second pause past the key at the latest.
            int chars = c.roundKeyed ? std::min(c.keyAfterChar + 3, 80) : 80;
            int64_t lineUs = int64_t(c.delayMs) * chars * 1000;
            c.sendAtUs = callerReserve(set, c.sendAtUs, c.lineOffsetUs - set.lineMarginUs,
                                       lineUs + 2 * set.lineMarginUs, c.slot);
        }
    }
}

static void callerLineDone(CallerSet& set, Caller& c, int64_t t, size_t afterStar) {
    c.current.complete = true;
    c.current.starUs = t;
    double cpu = benchCpuSeconds(c.proc.pid);
    if (c.pullCpuSeconds >= 0 && !std::isnan(cpu)) {
        c.lineCpuSeconds += cpu - c.pullCpuSeconds;
        ++c.linesTimed;
    }
    c.pullCpuSeconds = -1;
    c.lines.push_back(c.current);
    c.lineState = 0;
    c.keyAtUs = -1;
    c.searchFrom = afterStar;
    c.moreFrom = std::max(c.moreFrom, afterStar);
    callerRelease(set, c, t);
}

// The line's bytes of one read, from parsePos on.
static void callerParseLine(CallerSet& set, Caller& c, int64_t t) {
    if (c.lineState == 1) {
        size_t at = c.bytes.find("Pull!", c.searchFrom);
        if (at == std::string::npos) return;
        c.lineState = 2;
        c.parsePos = at + 5;
        double cpu = benchCpuSeconds(c.proc.pid);
        c.pullCpuSeconds = std::isnan(cpu) ? -1 : cpu;
    }
    bool firstOfRead = true;
    for (; c.parsePos < c.bytes.size() && c.lineState > 1; ++c.parsePos) {
        unsigned char b = (unsigned char)c.bytes[c.parsePos];
        switch (c.lineState) {
        case 2: if (b == 0x1B) c.lineState = 3; break;
        case 3: c.lineState = b == '[' ? 4 : 2; break;
        case 4:
            if (b >= 0x40 && b <= 0x7E) c.lineState = (b == 'f' || b == 'H') ? 5 : 2;
            break;
        case 5:
            if (b == '\n') {
                c.lineState = 6;
                c.current.leadUs = t;
                firstOfRead = false;  // the first character in this read shares it with the lead
            }
            break;
        case 6:
            if (b == 0x1B) {
                c.lineState = 7;
            } else if (b == '*') {
                callerLineDone(set, c, t, c.parsePos + 1);
                return;
            } else if (b >= 0x20 && b < 0x7F) {
                if (!firstOfRead) ++c.current.joined;
                firstOfRead = false;
                c.current.times.push_back(t);
                c.current.text += char(b);
                if (c.current.keyUs > 0) ++c.current.charsAfterKey;
                if (c.current.keyed && c.current.keyUs == 0 && c.keyAtUs < 0 &&
                    int(c.current.times.size()) == c.keyAfterChar)
                    c.keyAtUs = t + c.keyPhaseUs;
            }
            break;
        case 7: c.lineState = b == '[' ? 8 : 6; break;
        case 8: if (b >= 0x40 && b <= 0x7E) c.lineState = 6; break;
        default: break;
        }
    }
}

static void callerFeed(CallerSet& set, Caller& c, const char* data, size_t n, int64_t t) {
    c.bytes.append(data, n);
    if (c.recordTrace) c.reads.push_back({t, c.bytes.size()});
    c.lastActivityUs = t;
    if (c.firstByteUs == 0) c.firstByteUs = t;
    if (c.script == CallerScript::firstByte) {
        c.reached = c.scriptDone = true;
        c.peakKiB = hostPeakKiB(c.proc.pid);
        return;
    }
    if (c.script == CallerScript::untilPrompt && !c.reached &&
        c.bytes.find(c.promptText) != std::string::npos)
        c.reached = c.scriptDone = true;
    if (c.lineState > 0) callerParseLine(set, c, t);
    callerAdvance(set, c, t);
}

// The earlier of two moments, -1 standing for none.
static int64_t callerEarlier(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// What falls due at nowUs: a scheduled key, a retry, the stopping key, a
// stall. Returns the next moment this caller needs attention (-1: none).
static int64_t callerTick(CallerSet& set, Caller& c, int64_t nowUs) {
    if (!c.started || c.failed || c.proc.exited) return -1;
    if (c.sendAtUs >= 0 && nowUs >= c.sendAtUs) {
        c.sendAtUs = -1;
        c.sentUs = nowUs;
        c.bytesAtSend = c.bytes.size();
        c.retryArmed = c.sendIsStep;
        c.retries = 0;
        callerSendNow(c, c.sendKey, nowUs);
        if (c.sendIsStep) ++c.step;
        if (c.sendIsRound) {
            ++c.round;
            c.current = CallerLineRecord();
            c.current.round = c.round;
            c.current.keyed = c.roundKeyed;
            c.lineState = 1;
        }
        callerAdvance(set, c, nowUs);
    }
    if (c.retryArmed) {
        if (c.bytes.size() > c.bytesAtSend) {
            c.retryArmed = false;
        } else if (nowUs - c.sentUs >= set.retryUs) {
            // The key came before the door's wait began and was dropped.
            if (++c.retries > 3) {
                callerFail(c, "no answer to the key at " + callerWhere(c));
                return -1;
            }
            c.sentUs = nowUs;
            callerSendNow(c, c.sendKey, nowUs);
        }
    }
    if (c.keyAtUs >= 0 && nowUs >= c.keyAtUs) {
        c.keyAtUs = -1;
        c.current.keyUs = hostNowUs();
        callerSendNow(c, "k", c.current.keyUs);
    }
    if (!c.lineEof && c.script != CallerScript::none && !c.scriptDone &&
        nowUs - c.lastActivityUs > set.stallUs && c.sendAtUs < 0) {
        callerFail(c, "hung at " + callerWhere(c));
        return -1;
    }
    int64_t next = callerEarlier(c.sendAtUs, c.keyAtUs);
    if (c.retryArmed) next = callerEarlier(next, c.sentUs + set.retryUs);
    return next;
}

// ---------------------------------------------------------------------------
// The loop.

static bool callerStart(CallerSet& set, size_t index, int64_t nowUs) {
    Caller& c = set.callers[index];
    c.startAtUs = nowUs;
    c.started = true;
    c.lastActivityUs = nowUs;
    if (!hostStart(c.proc, c.start)) {
        c.startFailed = true;
        c.failed = true;
        c.failure = "did not start";
        return false;
    }
    epoll_event ev = {};
    ev.events = EPOLLIN;
    ev.data.u64 = uint64_t(index) << 1;
    epoll_ctl(set.epfd, EPOLL_CTL_ADD, c.proc.caller.fd, &ev);
    if (c.proc.sysop.fd >= 0) {
        ev.data.u64 = (uint64_t(index) << 1) | 1;
        epoll_ctl(set.epfd, EPOLL_CTL_ADD, c.proc.sysop.fd, &ev);
    }
    if (c.script == CallerScript::none) c.reached = true;
    ++set.active;
    return true;
}

// One read of what has come, more only while the buffer fills: the line is
// watched level-triggered, so what comes meanwhile is read at the next wake
// (with its own time), and a host serving hundreds of lines spends no second
// read per wake only to learn that nothing more is there. drain reads on to
// the end of what is there (a program that has ended).
static void callerRead(CallerSet& set, size_t index, bool sysop, bool drain = false) {
    Caller& c = set.callers[index];
    int& fd = sysop ? c.proc.sysop.fd : c.proc.caller.fd;
    char buf[65536];
    while (fd >= 0) {
        ssize_t n = read(fd, buf, sizeof buf);
        int64_t t = hostNowUs();
        if (n > 0) {
            if (sysop)
                c.sysopBytes += size_t(n);
            else
                callerFeed(set, c, buf, size_t(n), t);
            if (!drain && size_t(n) < sizeof buf) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        // End of file, or EIO once every slave end of a pty has closed.
        epoll_ctl(set.epfd, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        fd = -1;
        if (!sysop) c.lineEof = true;
        return;
    }
}


static bool callerIsDone(const Caller& c) {
    return c.startFailed || (c.started && c.proc.exited);
}

// Rounds together: once every caller still playing is held at its round's
// prompt, each held key goes out reactionUs from now. Returns that moment,
// -1 when not all are held yet.
static int64_t callerReleaseHeld(CallerSet& set, int64_t now) {
    set.heldChanged = false;
    bool anyHeld = false, everyOneHeld = true;
    for (const Caller& c : set.callers) {
        if (c.held)
            anyHeld = true;
        else if (c.started && !c.startFailed && !c.failed && !c.proc.exited && !c.scriptDone)
            everyOneHeld = false;
    }
    if (!everyOneHeld || !anyHeld) return -1;
    int64_t at = now + set.reactionUs;
    set.releasesUs.push_back(at);
    for (Caller& c : set.callers) {
        if (!c.held) continue;
        c.held = false;
        c.sendAtUs = at;
    }
    return at;
}

// Reaps the callers' programs whose line has ended or whose script failed,
// reads what they left and closes their lines.
static void callerSweep(CallerSet& set) {
    for (Caller& c : set.callers) {
        if (!c.started || c.proc.exited || c.startFailed) continue;
        if (!c.lineEof && !c.failed) continue;
        hostReap(c.proc, false);
        if (!c.proc.exited) continue;
        --set.active;
        set.heldChanged = true;
        if (c.proc.caller.fd >= 0) callerRead(set, size_t(&c - set.callers.data()), false, true);
        if (c.proc.sysop.fd >= 0) {
            epoll_ctl(set.epfd, EPOLL_CTL_DEL, c.proc.sysop.fd, nullptr);
            close(c.proc.sysop.fd);
            c.proc.sysop.fd = -1;
        }
        if (c.proc.caller.fd >= 0) callerHangUp(set, c);
        if (!c.failed && (c.script == CallerScript::game || c.script == CallerScript::reference) && !c.scriptDone)
            callerFail(c, "ended early at " + callerWhere(c));
    }
}

void callerSetRun(CallerSet& set, int64_t untilUs, CallerUntil until) {
    if (set.epfd < 0) set.epfd = epoll_create1(EPOLL_CLOEXEC);
    std::vector<epoll_event> events(512);
    int64_t nextTick = 0;
    int64_t nextSweep = 0;
    for (;;) {
        int64_t now = hostNowUs();
        // Start the next callers when due.
        while (set.nextToStart < set.callers.size() && set.active < set.maxActive &&
               (set.nextToStart == 0 || now >= set.lastStartUs + set.staggerUs)) {
            set.lastStartUs = now;
            callerStart(set, set.nextToStart++, now);
            now = hostNowUs();
        }
        bool all = set.nextToStart == set.callers.size();
        if (until == CallerUntil::allReached && all) {
            bool reached = true;
            for (const Caller& c : set.callers) reached = reached && (c.reached || c.failed);
            if (reached) return;
        }
        if (until == CallerUntil::allDone && all) {
            bool done = true;
            for (const Caller& c : set.callers) done = done && callerIsDone(c);
            if (done) return;
        }
        if (now >= untilUs) return;
        if (now >= nextTick) {
            nextTick = now + 50000;
            for (Caller& c : set.callers) {
                int64_t due = callerTick(set, c, now);
                if (due >= 0 && due < nextTick) nextTick = due;
            }
        }
        if (set.roundsTogether && all && set.heldChanged) {
            int64_t at = callerReleaseHeld(set, now);
            if (at >= 0) nextTick = std::min(nextTick, at);
        }
        if (now >= nextSweep) {
            nextSweep = now + 20000;
            callerSweep(set);
        }
        int64_t wake = std::min({nextTick, nextSweep, untilUs});
        if (set.nextToStart < set.callers.size() && set.active < set.maxActive)
            wake = std::min(wake, set.lastStartUs + set.staggerUs);
        int64_t waitUs = std::max<int64_t>(0, wake - hostNowUs());
        timespec ts = {time_t(waitUs / 1000000), long(waitUs % 1000000) * 1000};
        int n = epoll_pwait2(set.epfd, events.data(), int(events.size()), &ts, nullptr);
        for (int i = 0; i < n; ++i) {
            size_t index = size_t(events[size_t(i)].data.u64 >> 1);
            bool sysop = events[size_t(i)].data.u64 & 1;
            callerRead(set, index, sysop);
            Caller& c = set.callers[index];
            // A key may now be due sooner than the next tick.
            if (c.sendAtUs >= 0 && c.sendAtUs < nextTick) nextTick = c.sendAtUs;
            if (c.keyAtUs >= 0 && c.keyAtUs < nextTick) nextTick = c.keyAtUs;
        }
    }
}

// With CLAYV_BENCH_DEBUG set, where each caller stands and what it last
// received, on standard error.
static void callerDebugDump(const CallerSet& set) {
    if (!getenv("CLAYV_BENCH_DEBUG")) return;
    for (const Caller& c : set.callers) {
        std::string tail = c.bytes.substr(c.bytes.size() > 160 ? c.bytes.size() - 160 : 0);
        std::string shown;
        for (unsigned char b : tail) {
            if (b >= 0x20 && b < 0x7F) {
                shown += char(b);
            } else {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02x", b);
                shown += hex;
            }
        }
        fprintf(stderr,
                "caller pid %d: %s, round %d, lines %zu, state %d, send %lld, done %d, eof %d, reaped %d, "
                "failed %d %s\n  ...%s\n",
                int(c.proc.pid), callerWhere(c).c_str(), c.round, c.lines.size(), c.lineState,
                (long long)c.sendAtUs, int(c.scriptDone), int(c.lineEof), int(c.proc.exited), int(c.failed),
                c.failure.c_str(), shown.c_str());
    }
}

void callerSetClose(CallerSet& set) {
    callerDebugDump(set);
    for (Caller& c : set.callers) {
        if (c.started && !c.startFailed) {
            if (c.proc.caller.fd >= 0) epoll_ctl(set.epfd, EPOLL_CTL_DEL, c.proc.caller.fd, nullptr);
            if (c.proc.sysop.fd >= 0) epoll_ctl(set.epfd, EPOLL_CTL_DEL, c.proc.sysop.fd, nullptr);
            if (!c.proc.exited) {
                if (!c.failed && c.script != CallerScript::none && c.script != CallerScript::untilPrompt &&
                    c.script != CallerScript::firstByte && !c.scriptDone) {
                    c.failed = true;
                    c.failure = "still running at " + callerWhere(c);
                }
            }
            hostFinish(c.proc, SIGTERM, 2000);
        }
    }
    if (set.epfd >= 0) close(set.epfd);
    set.epfd = -1;
}
