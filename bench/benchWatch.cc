/*
 * Measures what a node's console socket and its watchers cost the door, first as CPU share at a
 * prompt, then as line timing and CPU through whole games. benchWatchPart takes both measurements
 * before it prints either. Doors and watchers meet only at the node's socket path: a watcher is
 * forked before the caller set runs, retries until it can connect, and reports to this process
 * through a pipe. Both measurements close the doors before finishing the watchers, because a
 * watcher reports only once its stream has ended.
 */
#include "bench/benchWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <cstring>

#include "bench/benchCaller.h"
#include "bench/benchTable.h"
#include "bench/benchUtil.h"
#include "tests/host/hostFiles.h"

namespace {

const int waitSeconds = 10;
const int waitRepetitions = 3;
const int level = 21;  // 2 ms a character
const int lineLength = 79;

// How the door of a node is looked at.
enum class Watching {
    noConsole,   // nodes/ is a plain file: the door has no console, as before there was one
    nobody,      // the socket is open, nobody attached
    reading,     // one watcher that reads everything
    neverReads,  // one watcher that says hello and then reads nothing
};

const Watching allWatching[] = {Watching::noConsole, Watching::nobody, Watching::reading, Watching::neverReads};

const char* watchingName(Watching w) {
    switch (w) {
    case Watching::noConsole: return "no console (nodes/ a plain file)";
    case Watching::nobody: return "console open, nobody attached";
    case Watching::reading: return "one watcher attached, reading";
    case Watching::neverReads: return "one watcher that never reads";
    }
    return "?";
}

// A folder of the door with a drop file per node; without a console when
// asked (a plain file where the door would make nodes/).
std::string consoleFolder(int nodes, bool console) {
    std::string dir = hostTempDir("clayv-bench-console-");
    // Without a folder nothing is written, and the caller gets the empty name.
    if (dir.empty()) return dir;
    hostWriteFile(dir, "CLAYV.CTL",
                  hostDosText({"SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE RBBS", "COMPORT 1",
                               "STATUS ON", "COLOR1"}));
    hostWriteFile(dir, "RANKS.CLV", "");
    if (!console) hostWriteFile(dir, "nodes", "");
    for (int n = 1; n <= nodes; ++n) {
        // Gives each node's caller a last name of its own: node 1 is "Bab", node 26 "Bba", node 27
        // "Bbb". The names repeat only after 676 nodes.
        std::string last = std::string("B") + char('a' + (n / 26) % 26) + char('a' + n % 26);
        hostWriteFile(dir, "DORINFO" + std::to_string(n) + ".DEF",
                      hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", "Caller", last,
                                   "SOMEWHERE", "1", "100", "60"}));
    }
    return dir;
}

// ---------------------------------------------------------------------------
// A watcher: a child of this benchmark on the node's socket, speaking the
// frames itself. It connects as soon as the door's socket is there, says
// hello as an 80 x 26 terminal and then reads everything, or nothing until
// told (its go pipe closed); then it takes what is queued for it and
// reports.

struct WatcherReport {
    // 1 once the whole hello was sent; it stays 0 when no connection was made. The struct crosses
    // the pipe as raw bytes, so it must hold plain values only, no pointers or strings.
    int attached = 0;
    long long bytes = 0;   // every byte the door handed over
    int ended = 0;         // the door's end frame came
};

struct Watcher {
    // The child and both pipe ends belong to this process from watcherStart until watcherFinish,
    // which sets them back to -1.
    pid_t pid = -1;
    int report = -1;  // read end of the child's report
    int go = -1;      // write end the child waits on (never-reading watcher)
    WatcherReport result;
};

// Bytes of frames as they come: finds the door's end frame ('E').
struct FrameScan {
    // The scan's place within a frame, kept between calls because one read can end in the middle
    // of a header or a payload. A header is three bytes: the type, then the payload's length with
    // the high byte first.
    int headerLeft = 3;
    size_t payloadLeft = 0;
    unsigned char header[3] = {};
    bool ended = false;
};

void scanFrames(FrameScan& s, const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n;) {
        if (s.payloadLeft > 0) {
            // Payload is skipped in one step, up to the end of either the frame or the buffer. It
            // is never inspected, so an 'E' inside it does not count as an end frame.
            size_t take = std::min(s.payloadLeft, n - i);
            s.payloadLeft -= take;
            i += take;
            continue;
        }
        // headerLeft runs 3, 2, 1, which puts the bytes at 0, 1 and 2.
        s.header[3 - s.headerLeft] = p[i++];
        if (--s.headerLeft > 0) continue;
        s.headerLeft = 3;
        // Length bytes 1 and 4 mean 260 bytes to skip. With a length of 0 the next byte already
        // starts a new header.
        s.payloadLeft = size_t(s.header[1]) << 8 | s.header[2];
        if (s.header[0] == 'E') s.ended = true;
    }
}

// Runs in the forked child and never returns, so the child can't go on into the benchmark's own
// code. Whatever happens, it writes one report before it ends, with zeros if it found no socket
// within a minute.
[[noreturn]] void watcherChild(const std::string& path, Watching kind, int reportFd, int goFd) {
    WatcherReport r;
    int fd = -1;
    int64_t giveUp = hostNowUs() + 60000000;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is left out of the copy, so the path stays terminated
    // even when it has to be cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    while (hostNowUs() < giveUp) {
        // A new socket for each try, 5 ms apart, because the state of a socket after a failed
        // connect is not specified. Failures are expected here: the watcher is usually running
        // before the door has made its socket.
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
        close(fd);
        fd = -1;
        usleep(5000);
    }
    if (fd >= 0) {
        // A payload of five bytes, ending in the rows and columns as two-byte numbers with the
        // high byte first: 0 26 and 0 80.
        const unsigned char hello[] = {'H', 0, 5, 1, 0, 26, 0, 80};
        // MSG_NOSIGNAL turns a connection already closed by the door into an error return. A
        // SIGPIPE would kill the child before it could report.
        r.attached = send(fd, hello, sizeof hello, MSG_NOSIGNAL) == ssize_t(sizeof hello);
        char none;
        if (kind == Watching::neverReads) {
            // Nothing is ever written to this pipe, so the read blocks until the parent closes its
            // end and then returns 0. Until then the door's output stays unread and fills the
            // socket's buffers.
            while (read(goFd, &none, 1) > 0) {
            }
        }
        FrameScan scan;
        unsigned char buffer[65536];
        ssize_t n;
        // Ends when the door closes its side or on a real error. An interrupted read is tried
        // again and adds nothing to the count.
        while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
            if (n <= 0) continue;
            r.bytes += n;
            scanFrames(scan, buffer, size_t(n));
        }
        r.ended = scan.ended;
    }
    ssize_t w = write(reportFd, &r, sizeof r);
    (void)w;
    // _exit leaves out the exit handlers and stdio buffers copied from the parent, so text the
    // parent had not flushed yet is not printed twice.
    _exit(0);
}

bool watcherStart(Watcher& w, const std::string& dir, int node, Watching kind) {
    int report[2], go[2];
    // O_CLOEXEC keeps both pipes out of the programs this process execs. A door holding a copy of
    // the go pipe's write end would keep the never-reading watcher from seeing it close.
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    if (pipe2(go, O_CLOEXEC) != 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    std::string path = dir + "/nodes/" + std::to_string(node) + ".sock";
    // Held until the return, so that other forks taken under this mutex can't fall between this
    // fork and the closing of the child's ends below.
    std::lock_guard<std::mutex> lock(hostForkMutex());
    w.pid = fork();
    if (w.pid == 0) {
        // Only its own pipes: another watcher's go pipe held open here would
        // never reach its end.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != report[1] && fd != go[0]) close(fd);
        watcherChild(path, kind, report[1], go[0]);
    }
    // With the parent's copy closed, a child that dies without reporting shows up as end of file
    // on the pipe instead of as silence.
    close(report[1]);
    close(go[0]);
    w.report = report[0];
    w.go = go[1];
    return w.pid > 0;
}

// Once the door has ended: the report, the child reaped.
void watcherFinish(Watcher& w) {
    if (w.pid <= 0) return;
    // Releases the never-reading watcher, which now takes what is queued and reports. The reading
    // kind does not look at this pipe.
    if (w.go >= 0) close(w.go);
    w.go = -1;
    // Waits at most 5 s. After a timeout the result keeps its zeros, and a short read or end of
    // file sets it back to zeros, so a partial report is never used.
    pollfd ready = {w.report, POLLIN, 0};
    if (poll(&ready, 1, 5000) > 0 && read(w.report, &w.result, sizeof w.result) != ssize_t(sizeof w.result))
        w.result = WatcherReport();
    close(w.report);
    w.report = -1;
    // By now the report is in or given up. The kill makes sure that waitpid can't block on a child
    // that is stuck, and does nothing to one that has already ended.
    kill(w.pid, SIGKILL);
    waitpid(w.pid, nullptr, 0);
    w.pid = -1;
}

// ---------------------------------------------------------------------------
// The verdicts of the part's goals.

std::string verdictOf(std::vector<std::string>& verdicts, const std::string& what, bool measured, bool holds) {
    // The same three words as benchVerdict, but added to the list the caller passes in rather than
    // to the table's global one.
    std::string v = !measured ? "not measured" : holds ? "holds" : "MISSED";
    verdicts.push_back(what + " " + v);
    return v;
}


// ---------------------------------------------------------------------------
// Waiting at the first prompt.

struct WaitResult {
    std::map<Watching, std::vector<double>> door;
    // One pool for all the references, as nothing about them depends on how a door is watched.
    std::vector<double> ref;
    int socketsOpen = 0, attached = 0;
    std::vector<std::string> failures;
};

void measureWaiting(const std::string& program, const std::string& self, WaitResult& out) {
    const Watching kinds[] = {Watching::noConsole, Watching::nobody, Watching::reading};
    // A folder of its own for each kind, alike but for nodes/.
    std::map<Watching, std::string> folders;
    // With a folder for each kind, the same node numbers 1 to 3 can be used in all of them at
    // once.
    for (Watching kind : kinds) folders[kind] = consoleFolder(waitRepetitions, kind != Watching::noConsole);
    CallerSet set;
    set.staggerUs = 20000;
    std::vector<std::pair<Watching, bool>> who;  // how watched; the reference
    std::vector<Watcher> watchers;
    for (int n = 1; n <= waitRepetitions; ++n) {
        for (Watching kind : kinds) {
            Caller c;
            c.line = BenchLine::socketHeadless;
            c.start = benchDoorStart(c.line, {program, std::to_string(n)}, folders[kind], "");
            c.script = CallerScript::untilPrompt;
            set.callers.push_back(c);
            who.push_back({kind, false});
            if (kind == Watching::reading) {
                watchers.emplace_back();
                // A watcher that can't be started is noted, and its door is still measured.
                if (!watcherStart(watchers.back(), folders[kind], n, kind))
                    out.failures.push_back("a watcher did not start");
            }
        }
        Caller ref;
        ref.line = BenchLine::socketHeadless;
        ref.start = benchDoorStart(ref.line, {self, "--wait-poll"}, "", "");
        ref.script = CallerScript::none;
        set.callers.push_back(ref);
        // The kind is only a filler here. The true flag sends this caller's share to the reference
        // pool.
        who.push_back({Watching::noConsole, true});
    }
    callerSetRun(set, hostNowUs() + 30000000, CallerUntil::allReached);
    callerSetRun(set, hostNowUs() + 500000, CallerUntil::time);  // settle into the waits, watchers attached
    // Confirms that the doors really opened their sockets: two kinds with three nodes each should
    // give 6. lstat looks at the path itself, so a link to a socket would not be counted.
    for (Watching kind : {Watching::nobody, Watching::reading})
        for (int n = 1; n <= waitRepetitions; ++n) {
            struct stat info;
            std::string path = folders[kind] + "/nodes/" + std::to_string(n) + ".sock";
            if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ++out.socketsOpen;
        }
    std::vector<double> cpu0;
    // One reading per caller, in the set's order, since the loop after the window finds it by the
    // same index.
    for (Caller& c : set.callers) cpu0.push_back(benchCpuSeconds(c.proc.pid));
    int64_t t0 = hostNowUs();
    callerSetRun(set, t0 + waitSeconds * 1000000LL, CallerUntil::time);
    int64_t t1 = hostNowUs();
    for (size_t i = 0; i < set.callers.size(); ++i) {
        Caller& c = set.callers[i];
        if (c.failed || !c.reached || c.proc.exited) {
            out.failures.push_back(c.failed ? c.failure : "did not reach the prompt");
            continue;
        }
        double share = (benchCpuSeconds(c.proc.pid) - cpu0[i]) / (double(t1 - t0) / 1e6);
        (who[i].second ? out.ref : out.door[who[i].first]).push_back(share);
    }
    // The doors must be gone first. A reading watcher reports only when its stream ends, so
    // finishing it while its door still ran would run into the 5 s limit and lose the report.
    callerSetClose(set);
    for (Watcher& w : watchers) {
        watcherFinish(w);
        out.attached += w.result.attached;
    }
    for (auto& [kind, folder] : folders) hostRemoveTree(folder);
}

// ---------------------------------------------------------------------------
// Whole games at 2 ms, one line at a time, each kind of watching alike.

struct GameFigures {
    // Spans and gaps have an entry per line and per pair of characters, CPU time one per finished
    // game. games counts all that were started and done those that ended well, so the two differ
    // when a game fails.
    std::vector<double> spanUs, gapUs, cpuMs;
    int games = 0, done = 0, lines = 0, wrong = 0;
    int attached = 0, told = 0;
    std::vector<double> handedKiB;
};

struct GameResult {
    std::map<Watching, GameFigures> by;
    std::vector<std::string> failures;
    double seconds = 0;
};

// One game's lines, CPU and watcher into its kind's figures.
void tallyGame(const Caller& c, Watching kind, const WatcherReport* watcher, GameResult& out) {
    GameFigures& f = out.by[kind];
    ++f.games;
    // A game counts as done only if its script ran to the end and the door exited with 0. Its
    // lines are tallied below even when it does not.
    bool ok = !c.failed && c.scriptDone && c.proc.exitCode == 0;
    if (ok) {
        ++f.done;
        f.cpuMs.push_back(c.proc.cpuSeconds * 1000);
    } else {
        out.failures.push_back(std::string(watchingName(kind)) + ": " +
                               (c.failed ? c.failure : "exit " + std::to_string(c.proc.exitCode)));
    }
    // The line is accepted in either direction, so a complete one written from right to left is
    // not counted as wrong.
    std::string reversed(c.lineText.rbegin(), c.lineText.rend());
    for (const CallerLineRecord& r : c.lines) {
        // Lines cut short or marked as keyed are left out altogether, neither timed nor counted as
        // wrong.
        if (!r.complete || r.keyed) continue;
        if (int(r.times.size()) != lineLength || (r.text != c.lineText && r.text != reversed)) {
            ++f.wrong;
            continue;
        }
        ++f.lines;
        // From first to last byte there are 78 gaps for 79 characters, so at 2 ms each the ideal
        // span is 156 ms.
        f.spanUs.push_back(double(r.times.back() - r.times.front()));
        for (size_t k = 1; k < r.times.size(); ++k) f.gapUs.push_back(double(r.times[k] - r.times[k - 1]));
    }
    if (watcher != nullptr) {
        f.attached += watcher->attached;
        // An end frame counts only for an attached watcher, so told can't exceed attached.
        f.told += watcher->attached && watcher->ended;
        if (watcher->attached) f.handedKiB.push_back(double(watcher->bytes) / 1024);
    }
}

void measureGames(const std::string& program, int gamesEach, GameResult& out) {
    // A folder of its own for each kind, alike but for nodes/, so that every
    // kind's rankings grow alike.
    std::map<Watching, std::string> folders;
    for (Watching kind : allWatching) folders[kind] = consoleFolder(gamesEach, kind != Watching::noConsole);
    CallerSet set;
    set.exclusive = true;
    set.staggerUs = 150000;
    set.lineMarginUs = 20000;
    std::vector<Watching> kindOf;
    std::vector<Watcher> watchers;
    // Indexes rather than pointers, because the list of watchers may move in memory each time one
    // is added.
    std::vector<size_t> watcherOf;  // index in watchers, per caller; npos: none
    const char* lineText = "-        I         I         I         I         I         I         I        -";
    // The kinds take turns, so that a change of load on the machine falls on
    // all of them alike.
    for (int n = 1; n <= gamesEach; ++n)
        for (Watching kind : allWatching) {
            Caller c;
            c.line = BenchLine::socketHeadless;
            c.start = benchDoorStart(c.line, {program, std::to_string(n)}, folders[kind], "");
            c.script = CallerScript::game;
            c.steps = callerGameSteps(level, 5);
            c.delayMs = 2;
            // doorGetKey's 20 ms, "Get ready..." 1500 ms, "Pull!" 500 ms.
            c.lineOffsetUs = 2020000;
            c.lineText = lineText;
            set.callers.push_back(c);
            kindOf.push_back(kind);
            watcherOf.push_back(std::string::npos);
            if (kind == Watching::reading || kind == Watching::neverReads) {
                watcherOf.back() = watchers.size();
                watchers.emplace_back();
                if (!watcherStart(watchers.back(), folders[kind], n, kind))
                    out.failures.push_back("a watcher did not start");
            }
        }
    int64_t t0 = hostNowUs();
    // Lines may start only when the last door has been launched, so that launches do not disturb
    // the timing: 32 callers at 150 ms are 4.8 s, plus 0.2 s of margin makes 5 s.
    set.linesFromUs = t0 + int64_t(set.callers.size()) * set.staggerUs + 200000;
    callerSetRun(set, t0 + 300000000LL, CallerUntil::allDone);
    // As with the waits, the doors are closed before the watchers are finished, which is also what
    // frees the never-reading ones to drain their sockets.
    callerSetClose(set);
    out.seconds = double(hostNowUs() - t0) / 1e6;
    // All watchers are finished before the tally, which reads their results through pointers into
    // this list.
    for (Watcher& w : watchers) watcherFinish(w);
    for (size_t i = 0; i < set.callers.size(); ++i) {
        const WatcherReport* watcher = watcherOf[i] != std::string::npos ? &watchers[watcherOf[i]].result : nullptr;
        tallyGame(set.callers[i], kindOf[i], watcher, out);
    }
    for (auto& [kind, folder] : folders) hostRemoveTree(folder);
}

std::string shareText(const std::vector<double>& shares) {
    BenchSummary s = benchSummary(shares);
    return benchPct(s.median) + benchFmt(" (%.0f us), ", s.median * waitSeconds * 1e6) + benchPct(s.max);
}

void printWaiting(WaitResult& wait, std::vector<std::string>& verdicts) {
    benchRow("  waiting 10 s at a prompt: CPU share, median (CPU), max", "rangedoor", "poll(-1) reference", "");
    for (Watching kind : {Watching::noConsole, Watching::nobody, Watching::reading}) {
        const std::vector<double>& d = wait.door[kind];
        std::string goal;
        if (kind == Watching::nobody) {
            // The goal is judged only if all six sockets were seen open. A door that had failed to
            // open its console would otherwise pass with a figure that says nothing about one.
            bool measured = !d.empty() && wait.socketsOpen == 2 * waitRepetitions;
            goal = "< 0.1%: " + verdictOf(verdicts, "console waiting", measured,
                                          measured && benchSummary(d).max < 0.001);
        }
        benchRow(std::string("    ") + watchingName(kind), shareText(d),
            kind == Watching::noConsole ? shareText(wait.ref) : "",
            goal);
    }
    benchRow("    sockets open; watchers attached",
        std::to_string(wait.socketsOpen) + " of " + std::to_string(2 * waitRepetitions) + "; " +
            std::to_string(wait.attached) + " of " + std::to_string(waitRepetitions),
        "", "");
    for (const std::string& why : wait.failures) printf("    note: %s\n", why.c_str());

}

void printLines(GameResult& games, std::vector<std::string>& verdicts) {
    // Every kind is compared with the open but unwatched console, so the difference shows the cost
    // of a watcher and not that of having a console. The reference stays valid while by[] adds
    // entries, as a map does not move its elements.
    const GameFigures& base = games.by[Watching::nobody];
    double baseMedian = benchPercentile(base.spanUs, 0.5);
    benchRow("  the line at 2 ms (level 21), first to last byte (156 ms)", "median / p99", "gap median / p99 / max",
        "");
    for (Watching kind : allWatching) {
        const GameFigures& f = games.by[kind];
        BenchSummary s = benchSummary(f.spanUs), g = benchSummary(f.gapUs);
        std::string goal;
        if (kind == Watching::reading || kind == Watching::neverReads) {
            // Every game of the kind needs an attached watcher, or unwatched lines would be mixed
            // into the figure. Without a baseline there is nothing to compare with, and the
            // verdict is "not measured".
            bool measured = s.n > 0 && !std::isnan(baseMedian) && f.attached == f.games;
            // The limit holds in both directions: with a baseline of 156.2 ms the median may be up
            // to 1.562 ms longer or shorter.
            bool holds = measured && std::fabs(s.median - baseMedian) <= 0.01 * baseMedian;
            goal = "median within 1% of nobody attached: " +
                   verdictOf(verdicts, kind == Watching::reading ? "console line watched" : "console line never read",
                             measured, holds) +
                   benchFmt(" (%+.3f%%)", measured ? (s.median - baseMedian) / baseMedian * 100 : NAN);
        }
        benchRow(std::string("    ") + watchingName(kind) + " (" + std::to_string(f.lines) + " lines)",
            benchMs(s.median) + " / " + benchMs(s.p99),
            benchMs(g.median) + " / " + benchMs(g.p99) + " / " + benchMs(g.max), goal);
    }
}

void printCosts(GameResult& games) {
    const GameFigures& base = games.by[Watching::nobody];
    benchRow("  the door's CPU through a whole game, median / max", "", "", "");
    double baseCpu = benchPercentile(base.cpuMs, 0.5);
    for (Watching kind : allWatching) {
        const GameFigures& f = games.by[kind];
        BenchSummary s = benchSummary(f.cpuMs);
        // Left empty for the baseline itself and where either median is missing. A baseline of 40
        // ms and a median of 42 ms give "+5.0% against nobody attached".
        std::string against = kind == Watching::nobody || std::isnan(baseCpu) || std::isnan(s.median)
                                  ? ""
                                  : benchFmt("%+.1f%% against nobody attached", (s.median - baseCpu) / baseCpu * 100);
        benchRow(std::string("    ") + watchingName(kind) + " (" + std::to_string(f.done) + " of " +
                std::to_string(f.games) + " games)",
            benchFmt("%.1f ms", s.median) + " / " + benchFmt("%.1f ms", s.max), against, "");
    }
    for (Watching kind : {Watching::reading, Watching::neverReads}) {
        const GameFigures& f = games.by[kind];
        // Only attached watchers have an entry here, so one that never connected does not pull the
        // median towards zero.
        BenchSummary h = benchSummary(f.handedKiB);
        benchRow(std::string("    ") + watchingName(kind) + ": KiB taken; told the end",
            benchFmt("%.1f", h.median) + " / " + benchFmt("%.1f KiB", h.max) + "; " + std::to_string(f.told) +
                " of " + std::to_string(f.attached),
            "", "");
    }
    benchRow("  whole games played (s); wrong or short lines", benchFmt("%.0f s", games.seconds) + "; " +
        std::to_string(games.by[Watching::noConsole].wrong + base.wrong + games.by[Watching::reading].wrong +
                       games.by[Watching::neverReads].wrong), "", "");
    for (const std::string& why : games.failures) printf("    note: %s\n", why.c_str());
}

}  // namespace

void benchWatchPart(const std::string& program, const std::string& self, std::vector<std::string>& verdicts) {
    WaitResult wait;
    measureWaiting(program, self, wait);
    // Only the variable's presence matters, not its value: set, it gives 2 games for each of the
    // four kinds, 8 in all; otherwise 8 for each, 32 in all.
    int gamesEach = getenv("CLAYV_BENCH_QUICK") ? 2 : 8;
    GameResult games;
    measureGames(program, gamesEach, games);

    printf("\n8. Watching headless nodes: doors (caller on a socket pair, no terminal), node sockets in\n"
           "nodes/; watchers on the socket itself; no console: the same door where nodes/ is a plain file\n");
    fflush(stdout);
    // The order of these calls is also the order in which verdicts join the caller's list: first
    // the waiting goal, then the two line goals. The costs add none.
    printWaiting(wait, verdicts);
    printLines(games, verdicts);
    printCosts(games);
}
