#include "bench/benchEnds.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <regex>

#include "bench/benchUtil.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostFlood.h"

namespace {

const int repetitions = 20;
const int beforeRepetitions = 5;   // an earlier door that never ends costs its patience each time
const int patienceMs = 2000;       // a door that has not ended by then is killed and counted as never
const int stallSeconds = 2;
const int floodPairs = 3;        // flooded and quiet doors, one of each a pair
const int floodMs = 2000;

void row(const std::string& figure, const std::string& door, const std::string& before, const std::string& goal) {
    printf("%-58s %-27s %-27s %s\n", figure.c_str(), door.c_str(), before.c_str(), goal.c_str());
    fflush(stdout);
}

std::string verdict(std::vector<std::string>& verdicts, const std::string& what, bool measured, bool holds) {
    std::string v = !measured ? "not measured" : holds ? "holds" : "MISSED";
    verdicts.push_back(what + " " + v);
    return v;
}

std::string folder(const std::string& moreControl) {
    std::string dir = hostTempDir("clayv-bench-ends-");
    if (dir.empty()) return dir;
    hostWriteFile(dir, "CLAYV.CTL",
                  hostDosText({"SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE RBBS", "COMPORT 1",
                               "STATUS ON", moreControl}));
    hostWriteFile(dir, "RANKS.CLV", "");
    hostWriteFile(dir, "DORINFO1.DEF",
                  hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", "Bench", "Ender",
                               "SOMEWHERE", "1", "100", "60"}));
    return dir;
}

bool startDoor(HostDoor& door, const std::string& program, const std::string& dir, HostLine line,
               const std::vector<std::string>& before = {}) {
    std::vector<std::string> command = before;
    command.push_back(program);
    command.push_back("1");
    HostDoorStart start = hostHeadless(command, dir, line);
    start.minimalEnv = true;
    return hostStart(door, start);
}

bool waitText(HostDoor& door, const std::string& text, size_t& from, int timeoutMs) {
    bool found = hostWaitUntil(door, timeoutMs, [&] { return door.caller.bytes.find(text, from) != std::string::npos; });
    if (found) from = door.caller.bytes.find(text, from) + text.size();
    return found;
}

// Answers a prompt a moment after it came.
bool answer(HostDoor& door, const std::string& prompt, const std::string& keys, size_t& from) {
    if (!waitText(door, prompt, from, 15000)) return false;
    hostPump(door, 30);
    return hostSend(door, door.caller, keys);
}

// Up to the start level's prompt ("-->"): the three introduction screens
// and the rankings answered.
bool toLevelPrompt(HostDoor& door, size_t& from) {
    for (int i = 0; i < 3; ++i) {
        if (!answer(door, "any key", "k", from)) return false;
    }
    return answer(door, "Hit any key", "k", from) && waitText(door, "-->", from, 15000);
}

int unreadByCaller(const HostDoor& door) {
    int unread = 0;
    ioctl(door.caller.fd, FIONREAD, &unread);
    return unread;
}

// The caller types on (every key echoed: a letter and the backspace that
// takes it back, so the line never reaches its length and stops echoing)
// and reads nothing, until the line takes no more of the door's output; the
// moment it last took some.
int64_t fillTheLine(HostDoor& door) {
    std::string keys;
    while (keys.size() < 65536) keys += "a\b";
    int unread = unreadByCaller(door);
    int64_t lastGrowth = hostNowUs();
    int64_t giveUp = lastGrowth + 30000000;
    while (hostNowUs() < giveUp && !door.exited) {
        ssize_t n = send(door.caller.fd, keys.data(), keys.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            struct pollfd room = {door.caller.fd, POLLOUT, 0};
            poll(&room, 1, 5);
        }
        int now = unreadByCaller(door);
        if (now > unread) lastGrowth = hostNowUs();
        unread = now;
        if (hostNowUs() - lastGrowth > 300000) break;
        hostReap(door, false);
    }
    return lastGrowth;
}

// Waits up to ms for the door's end, looking every 0.2 ms (the harness's
// own waits go in slices of a few milliseconds) and reading nothing: the
// caller who stopped reading still reads nothing. The exit code, -1 when the
// door had not ended (it is then killed).
int exitWithoutReading(HostDoor& door, int ms) {
    int64_t giveUp = hostNowUs() + ms * 1000LL;
    while (!door.exited && hostNowUs() < giveUp) {
        hostReap(door, false);
        if (!door.exited) usleep(200);
    }
    if (door.exited) return door.exitCode;
    kill(door.pid, SIGKILL);
    hostReap(door, true);
    return -1;
}

enum class Place { prompt, numberLine, fullWrite, lockWait, chat, shell };

const char* placeName(Place p) {
    switch (p) {
    case Place::prompt: return "at a prompt";
    case Place::numberLine: return "on the number line";
    case Place::fullWrite: return "in a write the line does not take";
    case Place::lockWait: return "waiting for the rankings lock";
    case Place::chat: return "in the sysop's chat";
    case Place::shell: return "in the sysop's shell";
    }
    return "?";
}

// The door at the welcome's prompt with the sysop's terminal beside the
// caller's socket, then the sysop's Alt-C (chat) or Alt-D (the shell named
// by COMSPEC: a script that marks its start and becomes a plain sleep, so
// the figure is the door's own path from the hang-up it passes on to the
// shell's end and its ordinary ending).
bool toSysopPlace(HostDoor& door, const std::string& program, const std::string& dir, Place place) {
    std::string shell = dir + "/shell.sh", mark = dir + "/SHELL-UP";
    hostWriteFile(dir, "shell.sh", "#!/bin/sh\n: > \"" + mark + "\"\nexec sleep 30\n");
    chmod(shell.c_str(), 0755);
    HostDoorStart start;
    start.args = {program, "1"};
    start.dir = dir;
    start.env = {"COMSPEC=" + shell};
    start.caller = HostLine::socket;
    start.sysop = true;
    start.control = HostControl::sysop;
    start.errorToLog = true;
    start.minimalEnv = true;
    size_t from = 0;
    if (!hostStart(door, start) || !waitText(door, "any key", from, 15000)) return false;
    hostPump(door, 30);
    if (place == Place::chat) {
        return hostSend(door, door.sysop, "\x1b" "c") && waitText(door, "Chat mode enabled. ESC exits.", from, 15000);
    }
    return hostSend(door, door.sysop, "\x1b" "d") && waitText(door, "Sysop dropping to Dos", from, 15000) &&
           hostWaitUntil(door, 15000, [&] { return access(mark.c_str(), F_OK) == 0; });
}

// How a door is ended: the host's SIGTERM, or the caller hanging up its line.
enum class Ending { terminate, hangUp };

// One SIGTERM or hang-up: microseconds to the door's exit (128 + SIGTERM, or
// 0 after a hang-up), or -1 when it had not ended within the patience (it is
// then killed) or could not be brought there.
double endOnce(const std::string& program, Place place, Ending ending) {
    std::string dir = folder("STALL 0");
    if (dir.empty()) return -1;
    HostDoor door;
    int lockFd = -1;
    bool there = false;
    if (place == Place::lockWait) {
        lockFd = open((dir + "/RANKS.CLV.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock whole = {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        HostDoorStart start = hostHeadless({program, "/BULLETIN"}, dir, HostLine::none);
        there = lockFd >= 0 && fcntl(lockFd, F_SETLK, &whole) == 0 && hostStart(door, start);
        if (there) hostPump(door, 200);
    } else if (place == Place::chat || place == Place::shell) {
        there = toSysopPlace(door, program, dir, place);
        if (there) hostPump(door, 50);
    } else {
        bool socket = place == Place::fullWrite;
        there = startDoor(door, program, dir, socket ? HostLine::socket : HostLine::pty);
        size_t from = 0;
        if (there && place == Place::prompt) there = waitText(door, "any key", from, 15000);
        if (there && place != Place::prompt) there = toLevelPrompt(door, from);
        if (there && place == Place::numberLine) {
            there = hostSend(door, door.caller, "1\r") && answer(door, "Hit any key", "k", from) &&
                    waitText(door, "Pull!", from, 15000) && waitText(door, "-", from, 3000);
        }
        if (there && place == Place::fullWrite) fillTheLine(door);
    }
    double us = -1;
    if (there && !door.exited) {
        int64_t sent = hostNowUs();
        if (ending == Ending::terminate) hostSignal(door, SIGTERM);
        else hostHangUp(door);
        int code = ending == Ending::terminate ? 128 + SIGTERM : 0;
        if (exitWithoutReading(door, patienceMs) == code) us = double(door.exitedUs - sent);
    }
    if (lockFd >= 0) close(lockFd);
    hostClose(door);
    hostRemoveTree(dir);
    return us;
}

std::string endText(const std::vector<double>& us, int tried) {
    BenchSummary s = benchSummary(us);
    std::string text = s.n == 0 ? "never" : benchFmt("%.1f", s.median / 1000) + " / " + benchFmt("%.1f ms", s.max / 1000);
    if (int(s.n) < tried) text += " (" + std::to_string(tried - int(s.n)) + " of " + std::to_string(tried) + " never)";
    return text;
}

struct StallFigures {
    std::vector<double> afterLastByteUs;   // the line's last byte to the door's end
    std::vector<double> peakKiB;            // the stalled door's VmHWM
    std::vector<double> readingPeakKiB;     // a door at the same prompt whose caller reads
    int tried = 0;
};

void measureStall(const std::string& program, int count, StallFigures& f) {
    for (int i = 0; i < count; ++i) {
        ++f.tried;
        std::string dir = folder("STALL " + std::to_string(stallSeconds));
        HostDoor door, reading;
        size_t from = 0, readingFrom = 0;
        if (startDoor(door, program, dir, HostLine::socket) && toLevelPrompt(door, from)) {
            // The same prompt with a caller who reads what the door echoes.
            if (startDoor(reading, program, dir, HostLine::socket) && toLevelPrompt(reading, readingFrom)) {
                hostSend(reading, reading.caller, std::string(200, 'a'));
                hostPump(reading, 200);
                f.readingPeakKiB.push_back(double(hostPeakKiB(reading.pid)));
            }
            hostClose(reading);
            int64_t last = fillTheLine(door);
            if (!door.exited) f.peakKiB.push_back(double(hostPeakKiB(door.pid)));
            if (exitWithoutReading(door, stallSeconds * 1000 + patienceMs) == 0) {
                f.afterLastByteUs.push_back(double(door.exitedUs - last));
            }
        }
        hostClose(door);
        hostRemoveTree(dir);
    }
}

// The system calls between the first character of a level-1 number line
// and its "*", per character, from strace's record of the door; -1 when not
// measured, with the reason in why.
struct SyscallFigure {
    double perCharacter = -1;
    std::string why;
};

SyscallFigure syscallsPerCharacter(const std::string& program) {
    SyscallFigure figure;
    const char* strace = "/usr/bin/strace";
    if (access(strace, X_OK) != 0) {
        figure.why = "no strace";
        return figure;
    }
    std::string dir = folder("STALL 0");
    std::string trace = dir + "/trace.txt";
    HostDoor door;
    size_t from = 0;
    bool done = startDoor(door, program, dir, HostLine::pty, {strace, "-f", "-o", trace}) &&
                toLevelPrompt(door, from) && hostSend(door, door.caller, "1\r") &&
                answer(door, "Hit any key", "k", from) && waitText(door, "*", from, 15000);
    hostPump(door, 200);
    hostHangUp(door);
    hostWaitExit(door, 5000);
    // strace says on standard error why it could not trace (ptrace refused).
    std::string said = hostDoorLog(door);
    hostClose(door);
    if (!done) {
        figure.why = said.find("strace:") != std::string::npos ? "strace refused" : "no number line";
        hostRemoveTree(dir);
        return figure;
    }
    // One call a line, after the process's number; a character is a write
    // of one byte, on the descriptor the line's first "-" went to (the
    // caller's line, whichever descriptor the door keeps it on).
    std::ifstream in(trace);
    std::string line;
    const std::regex call(R"(^(\[pid\s+)?\d+\]?\s+(\w+)\()");
    const std::regex character(R"re(write\((\d+), "([^"\\])", 1\))re");
    std::string lineFd;
    int calls = 0, characters = 0;
    while (std::getline(in, line)) {
        std::smatch written;
        bool isWrite = std::regex_search(line, written, character);
        if (lineFd.empty()) {
            if (!isWrite || written[2] != "-") continue;
            lineFd = written[1];
        }
        bool onLine = isWrite && written[1] == lineFd;
        if (onLine && written[2] == "*") break;
        if (std::regex_search(line, call)) ++calls;
        if (onLine) ++characters;
    }
    if (characters > 0) {
        figure.perCharacter = double(calls) / characters;
    } else {
        figure.why = "no character in the trace";
    }
    hostRemoveTree(dir);
    return figure;
}

// Brings a door on a pseudo-terminal to the start level's line or, after
// level 1 is chosen, onto its number line.
bool toFloodPlace(HostDoor& door, const std::string& program, const std::string& dir, bool numberLine) {
    size_t from = 0;
    if (!startDoor(door, program, dir, HostLine::pty) || !toLevelPrompt(door, from)) return false;
    if (!numberLine) return true;
    return hostSend(door, door.caller, "1\r") && answer(door, "Hit any key", "k", from) &&
           waitText(door, "Pull!", from, 15000) && waitText(door, "-", from, 3000);
}

// The door's VmRSS growth, KiB, from its wait through floodMs of the hostile
// stream (or as long with nothing, flood false) and a second after, while it
// plays on wherever the bytes took it; -1 when it was not brought there.
long floodGrowthOnce(const std::string& program, bool numberLine, int floodMs, bool flood, uint64_t& accepted) {
    std::string dir = folder("STALL 0");
    if (dir.empty()) return -1;
    HostDoor door;
    long growth = -1;
    if (toFloodPlace(door, program, dir, numberLine) && !door.exited) {
        long before = hostRssKiB(door.pid), peak = before;
        FloodStream stream;
        if (flood) {
            accepted = hostFlood(door, stream, floodMs);
        } else {
            hostPump(door, floodMs);
        }
        for (int i = 0; i < 20 && !door.exited; ++i) {
            long now = hostRssKiB(door.pid);
            if (now > peak) peak = now;
            hostPump(door, 50);
        }
        if (before > 0) growth = peak - before;
    }
    hostHangUp(door);
    hostWaitExit(door, 5000);
    hostClose(door);
    hostRemoveTree(dir);
    return growth;
}

// A flooded door's VmRSS growth less a quiet one's, KiB, and the bytes the
// line took, pair by pair.
struct FloodFigures {
    std::vector<double> addedKiB;
    std::vector<double> takenBytes;
};

// Plays pairs pairs at the start level's line (numberLine false) or on the
// number line: each a door flooded for floodMs and one left as long without.
void floodMeasure(const std::string& program, bool numberLine, int pairs, int floodMs, FloodFigures& f) {
    for (int i = 0; i < pairs; ++i) {
        uint64_t accepted = 0, none = 0;
        long flooded = floodGrowthOnce(program, numberLine, floodMs, true, accepted);
        long quiet = floodGrowthOnce(program, numberLine, floodMs, false, none);
        if (flooded < 0 || quiet < 0) continue;
        f.addedKiB.push_back(double(flooded - quiet));
        f.takenBytes.push_back(double(accepted));
    }
}

// "median / max KiB (KB the line took)", or "not measured".
std::string floodText(const FloodFigures& f) {
    BenchSummary added = benchSummary(f.addedKiB), taken = benchSummary(f.takenBytes);
    if (added.n == 0) return "not measured";
    return benchFmt("%+.0f", added.median) + " / " + benchFmt("%+.0f KiB", added.max) +
           benchFmt(" (%.0f KB into the line)", taken.median / 1000);
}

// The row of one way of ending at one place: the door's ends (and the
// earlier door's, when given), each held to its bound (SIGTERM 100 ms, a
// hang-up 1 s).
void endRow(const std::string& program, const std::string& before, Place place, Ending ending,
            std::vector<std::string>& verdicts) {
    std::vector<double> now, earlier;
    for (int i = 0; i < repetitions; ++i) {
        double us = endOnce(program, place, ending);
        if (us >= 0) now.push_back(us);
    }
    for (int i = 0; !before.empty() && i < beforeRepetitions; ++i) {
        double us = endOnce(before, place, ending);
        if (us >= 0) earlier.push_back(us);
    }
    BenchSummary s = benchSummary(now);
    bool terminate = ending == Ending::terminate;
    std::string name = std::string(terminate ? "SIGTERM " : "hang-up ") + placeName(place);
    row("  " + name, endText(now, repetitions), before.empty() ? "" : endText(earlier, beforeRepetitions),
        std::string(terminate ? "< 100 ms each: " : "< 1 s each: ") +
            verdict(verdicts, name, s.n > 0, int(s.n) == repetitions && s.max < (terminate ? 100000 : 1000000)));
}

}  // namespace

void benchEndsPart(const std::string& program, const std::string& before, std::vector<std::string>& verdicts) {
    bool compare = !before.empty();
    printf("\n9. Ends: SIGTERM and the caller's hang-up to the door's exit, median / worst of %d (a door not ended within %d ms is killed and\n"
           "counted as never); a caller who stops reading with STALL %d; system calls per number-line character;\n"
           "a %d ms flood of random bytes against a quiet door (%d pairs); second column: %s\n",
           repetitions, patienceMs, stallSeconds, floodMs, floodPairs, compare ? ("the earlier door " + before).c_str() : "(no earlier door given: CLAYV_BENCH_BEFORE)");
    fflush(stdout);
    for (Place place : {Place::prompt, Place::numberLine, Place::fullWrite, Place::lockWait, Place::chat, Place::shell}) {
        endRow(program, before, place, Ending::terminate, verdicts);
    }
    // The caller's hang-up at a key wait and on the number line: the door
    // ends in order within a second.
    for (Place place : {Place::prompt, Place::numberLine}) endRow(program, before, place, Ending::hangUp, verdicts);

    StallFigures stall, stallBefore;
    measureStall(program, 5, stall);
    if (compare) measureStall(before, 2, stallBefore);
    BenchSummary after = benchSummary(stall.afterLastByteUs), afterBefore = benchSummary(stallBefore.afterLastByteUs);
    auto stallText = [](const BenchSummary& s, int tried) {
        std::string text = s.n == 0 ? "never" : benchFmt("%.2f", s.median / 1e6) + " / " + benchFmt("%.2f s", s.max / 1e6);
        if (int(s.n) < tried) text += " (" + std::to_string(tried - int(s.n)) + " never)";
        return text;
    };
    row("  stopped reading: the line's last byte to the end, median / max", stallText(after, stall.tried),
        compare ? stallText(afterBefore, stallBefore.tried) : "",
        "within the limit + 1 s: " + verdict(verdicts, "stall end", after.n > 0,
                                             int(after.n) == stall.tried && after.max < (stallSeconds + 1) * 1e6));
    BenchSummary peak = benchSummary(stall.peakKiB), reading = benchSummary(stall.readingPeakKiB);
    row("  stopped reading: peak memory, max; a reading caller's door, max",
        benchFmt("%.0f KiB", peak.max) + "; " + benchFmt("%.0f KiB", reading.max), "",
        "within 128 KiB: " + verdict(verdicts, "stall memory", peak.n > 0 && reading.n > 0,
                                     peak.max - reading.max <= 128));

    SyscallFigure calls = syscallsPerCharacter(program);
    SyscallFigure callsBefore = compare ? syscallsPerCharacter(before) : SyscallFigure{};
    double perCharacter = calls.perCharacter, perCharacterBefore = callsBefore.perCharacter;
    auto callsText = [](const SyscallFigure& f) {
        return f.perCharacter < 0 ? "not measured (" + f.why + ")" : benchFmt("%.2f", f.perCharacter);
    };
    row("  system calls per number-line character (strace, level 1)", callsText(calls),
        compare ? callsText(callsBefore) : "",
        compare ? "fewer than before: " + verdict(verdicts, "system calls per character",
                                                   perCharacter >= 0 && perCharacterBefore >= 0,
                                                   perCharacter < perCharacterBefore)
                : "");

    for (bool numberLine : {false, true}) {
        FloodFigures flood;
        floodMeasure(program, numberLine, floodPairs, floodMs, flood);
        BenchSummary added = benchSummary(flood.addedKiB);
        std::string where = numberLine ? "on the number line" : "at the start level's line";
        row("  flooded " + where + ": VmRSS growth less a quiet door's, median / max", floodText(flood), "",
            "flood adds < 1 MiB: " + verdict(verdicts, "flood memory " + where, added.n > 0,
                                              int(added.n) == floodPairs && added.max < 1024));
    }
}
