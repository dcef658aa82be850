// What a door costs and how true its timing is, alone and with many nodes:
// the real rangedoor started as a BBS host starts it, played by scripted
// callers on pseudo-terminals and socket pairs, each figure next to a minimal
// reference program measured on the same machine in the same run.
//
//   bench_door RANGEDOOR [PARTS]
//
// PARTS, a comma-separated choice of wait, start, pace, scale and console, runs only
// those (all of them by default). While working on the benchmark:
// CLAYV_BENCH_QUICK=1 plays one short pace case, CLAYV_BENCH_DEBUG=1 tells
// on standard error where each caller stood at the end and which lines
// overlapped.
//
// It prints one table and a line saying which goals hold. It never fails on
// the figures: a benchmark reports, it does not judge the build.
#include <sys/prctl.h>

#include <map>
#include <set>

#include "bench/benchCaller.h"
#include "bench/benchConsole.h"
#include "bench/benchReference.h"
#include "tests/host/hostFiles.h"

namespace {

const std::vector<std::string> controlLines = {
    "SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE RBBS", "COMPORT 1", "STATUS ON", "COLOR1",
};

const char* const numberLines[5] = {
    "---------1---------2---------3---------4---------5---------6---------7---------",
    "---------I---------I---------I---------I---------I---------I---------I---------",
    "-   -    1    -    2    -    3    -    4    -    5    -    6    -    7    -   -",
    "-        1         2         3         4         5         6         7        -",
    "-        I         I         I         I         I         I         I        -",
};

const int summarySleepMs = 1000;  // the caller summary's second at a remote start
const int waitSeconds = 10;
const int lineLength = 79;
const int refLaneRounds = 10;

std::string lineOfLevel(int level) {
    int k = level / 5;
    while (k > 4) k -= 5;
    return numberLines[k];
}

// A DORINFO drop file as RBBS writes it for a caller on COM1 with ANSI
// graphics.
std::string dorinfo(const std::string& first, const std::string& last) {
    return hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", first, last, "SOMEWHERE", "1",
                         "100", "60"});
}

// A player's last name from a number: letters only, so that the name keeps
// its case through the door's capitalisation ("Caller Bab").
std::string lastNameOf(int n) {
    std::string s = "B";
    s += char('a' + (n / 26) % 26);
    s += char('a' + n % 26);
    return s;
}

// A file's bytes, empty when it is not there.
std::string readIfThere(const std::string& dir, const std::string& name) {
    std::string text = hostReadFile(dir, name);
    return text == "<missing>" ? "" : text;
}

std::string makeFolder(int nodes, int distinctNames) {
    std::string dir = hostTempDir("clayv-bench-");
    if (dir.empty()) return dir;
    hostWriteFile(dir, "CLAYV.CTL", hostDosText(controlLines));
    hostWriteFile(dir, "RANKS.CLV", "");
    for (int n = 1; n <= nodes; ++n)
        hostWriteFile(dir, "DORINFO" + std::to_string(n) + ".DEF",
                       dorinfo("Caller", lastNameOf((n - 1) % distinctNames)));
    return dir;
}

struct Setup {
    std::string program;
    std::string self;
};

// The caller plays the door, node `node` of dir, on the line.
void playsDoor(Caller& c, const Setup& setup, BenchLine line, const std::string& dir, int node) {
    c.line = line;
    c.start = benchDoorStart(line, {setup.program, line == BenchLine::localPty ? "/S" : std::to_string(node)}, dir,
                             benchLineIsSocket(line) ? dir + "/stderr-" + std::to_string(node) + ".txt" : "");
}

// The caller plays a reference: this program in one of its reference modes.
void playsReference(Caller& c, const Setup& setup, BenchLine line, const std::vector<std::string>& mode) {
    std::vector<std::string> args = {setup.self};
    args.insert(args.end(), mode.begin(), mode.end());
    c.line = line;
    c.start = benchDoorStart(line, args, "", "");
}

// The pace writer's mode: the number line every periodMs, preMs from the key
// to "Pull!" and postMs from the "*" to the next prompt.
std::vector<std::string> paceWriterMode(int periodMs, int preMs, int postMs) {
    return {"--pace-writer", std::to_string(periodMs), std::to_string(preMs), std::to_string(postMs)};
}

// ---------------------------------------------------------------------------
// The table.

std::vector<std::string> verdicts;

void row(const std::string& figure, const std::string& door, const std::string& ref, const std::string& goal) {
    printf("%-58s %-27s %-27s %s\n", figure.c_str(), door.c_str(), ref.c_str(), goal.c_str());
    fflush(stdout);
}

void heading(const std::string& text) {
    printf("\n%s\n", text.c_str());
    fflush(stdout);
}

std::string verdict(const std::string& what, bool measured, bool holds) {
    std::string v = !measured ? "not measured" : holds ? "holds" : "MISSED";
    verdicts.push_back(what + " " + v);
    return v;
}

std::string ms(double us, int decimals = 3) {
    char f[16];
    snprintf(f, sizeof f, "%%.%df ms", decimals);
    return benchFmt(f, us / 1000.0);
}

std::string pct(double share) { return benchFmt("%.4f%%", share * 100); }

// ---------------------------------------------------------------------------
// 1. Waiting at a key prompt.

struct WaitFigures {
    std::vector<double> door, ref;  // share of one core, one per repetition
    std::vector<std::string> failures;
};

void measureWaiting(const Setup& setup, int repetitions, std::map<BenchLine, WaitFigures>& out) {
    const BenchLine kinds[] = {BenchLine::localPty, BenchLine::hostPty, BenchLine::socketSysop};
    std::string dir = makeFolder(repetitions * 3, repetitions * 3);
    CallerSet set;
    set.staggerUs = 20000;
    std::vector<std::pair<BenchLine, bool>> who;  // kind, reference
    int node = 1;
    for (int r = 0; r < repetitions; ++r)
        for (BenchLine kind : kinds) {
            Caller door;
            playsDoor(door, setup, kind, dir, node++);
            door.script = CallerScript::untilPrompt;
            // The local screen is drawn with cursor moves between words.
            if (kind == BenchLine::localPty) door.promptText = "continue";
            set.callers.push_back(door);
            who.push_back({kind, false});
            Caller ref;
            playsReference(ref, setup, kind, {"--wait-poll"});
            ref.script = CallerScript::none;
            set.callers.push_back(ref);
            who.push_back({kind, true});
        }
    callerSetRun(set, hostNowUs() + 30000000, CallerUntil::allReached);
    callerSetRun(set, hostNowUs() + 300000, CallerUntil::time);  // settle into the waits
    std::vector<double> cpu0;
    for (Caller& c : set.callers) cpu0.push_back(benchCpuSeconds(c.proc.pid));
    int64_t t0 = hostNowUs();
    callerSetRun(set, t0 + waitSeconds * 1000000LL, CallerUntil::time);
    int64_t t1 = hostNowUs();
    for (size_t i = 0; i < set.callers.size(); ++i) {
        Caller& c = set.callers[i];
        WaitFigures& f = out[who[i].first];
        if (c.failed || !c.reached || c.proc.exited) {
            f.failures.push_back(c.failed ? c.failure : "did not reach the prompt");
            continue;
        }
        double share = (benchCpuSeconds(c.proc.pid) - cpu0[i]) / (double(t1 - t0) / 1e6);
        (who[i].second ? f.ref : f.door).push_back(share);
    }
    callerSetClose(set);
    hostRemoveTree(dir);
}

// ---------------------------------------------------------------------------
// 6. Start-up: exec to the caller's first byte.

struct StartFigures {
    std::vector<double> doorUs, refUs;
    std::vector<long> refRssKiB;
    std::vector<std::string> failures;
};

void measureStartUp(const Setup& setup, int repetitions, std::map<BenchLine, StartFigures>& out) {
    const BenchLine kinds[] = {BenchLine::hostPty, BenchLine::socketSysop};
    std::string dir = makeFolder(1, 1);
    for (int r = 0; r < repetitions; ++r)
        for (BenchLine kind : kinds)
            for (bool reference : {false, true}) {
                CallerSet set;
                Caller c;
                if (reference) {
                    playsReference(c, setup, kind, {"--first-byte"});
                } else {
                    playsDoor(c, setup, kind, dir, 1);
                }
                c.script = CallerScript::firstByte;
                set.callers.push_back(c);
                callerSetRun(set, hostNowUs() + 10000000, CallerUntil::allReached);
                Caller& done = set.callers[0];
                StartFigures& f = out[kind];
                bool ok = done.reached && done.proc.execUs > 0;
                double us = double(done.firstByteUs - done.proc.execUs) - (reference ? 0 : summarySleepMs * 1000.0);
                if (!ok) f.failures.push_back(done.failed ? done.failure : "no first byte");
                // The reference ends at the end of its line; the door is asked
                // to end.
                if (reference) callerHangUp(set, set.callers[0]);
                callerSetClose(set);
                if (ok) (reference ? f.refUs : f.doorUs).push_back(us);
                if (reference && set.callers[0].peakKiB > 0) f.refRssKiB.push_back(set.callers[0].peakKiB);
            }
    hostRemoveTree(dir);
}

// ---------------------------------------------------------------------------
// 2 and 3. The line's pace and the key that stops it, each door's line alone.

struct PaceCase {
    int level;
    int delayMs;
    int games;       // of five rounds each
    int keyed;       // rounds of those games stopped by a key, spread among the others
    int refPace;     // reference rounds without a key
    int refKeyed;    // reference rounds stopped by a key
};

// count of total rounds keyed, spread evenly.
std::vector<bool> spreadKeys(int total, int count) {
    std::vector<bool> keyed;
    for (int r = 0; r < total; ++r) keyed.push_back((r + 1) * count / total > r * count / total);
    return keyed;
}

struct LineFigures {
    std::vector<double> spanUs, totalUs, gapUs, keyUs;
    int lines = 0, keyed = 0, joined = 0, wrongText = 0, maxAfterKey = 0, incomplete = 0;
};

void addLine(LineFigures& f, const CallerLineRecord& r, const std::string& expected) {
    if (!r.complete) {
        ++f.incomplete;
        return;
    }
    if (r.keyed) {
        if (r.keyUs == 0) return;
        ++f.keyed;
        f.keyUs.push_back(double(r.starUs - r.keyUs));
        f.maxAfterKey = std::max(f.maxAfterKey, r.charsAfterKey);
        return;
    }
    std::string reversed(expected.rbegin(), expected.rend());
    if (int(r.times.size()) != lineLength || (!expected.empty() && r.text != expected && r.text != reversed)) {
        ++f.wrongText;
        return;
    }
    ++f.lines;
    f.joined += r.joined;
    f.spanUs.push_back(double(r.times.back() - r.times.front()));
    f.totalUs.push_back(double(r.times.back() - r.leadUs));
    for (size_t i = 1; i < r.times.size(); ++i) f.gapUs.push_back(double(r.times[i] - r.times[i - 1]));
}

struct PaceResult {
    std::map<int, LineFigures> door, ref;  // by delay
    std::vector<double> gameRssKiB;
    std::vector<std::string> failures;
    int games = 0, gamesDone = 0;
    int overlaps = 0;  // pairs of lines that ran at the same time
    double seconds = 0;
};

void measurePace(const Setup& setup, BenchLine kind, const std::vector<PaceCase>& cases, PaceResult& out) {
    int games = 0;
    for (const PaceCase& pc : cases) games += pc.games;
    std::string dir = makeFolder(games, games);
    CallerSet set;
    set.exclusive = true;
    set.staggerUs = 150000;
    set.lineMarginUs = 20000;
    int node = 1;
    std::vector<int> delayOf;
    std::vector<bool> isRef;
    for (const PaceCase& pc : cases) {
        std::vector<bool> plan = spreadKeys(pc.games * 5, pc.keyed);
        for (int g = 0; g < pc.games; ++g) {
            Caller c;
            playsDoor(c, setup, kind, dir, node++);
            c.script = CallerScript::game;
            c.steps = callerGameSteps(pc.level, 5);
            c.keyedRounds.assign(plan.begin() + g * 5, plan.begin() + g * 5 + 5);
            c.delayMs = pc.delayMs;
            // doorGetKey's 20 ms, "Get ready..." 1500 ms, "Pull!" 500 ms.
            c.lineOffsetUs = 2020000;
            c.lineText = lineOfLevel(pc.level);
            c.phaseGroup = pc.delayMs * 2;
            set.callers.push_back(c);
            delayOf.push_back(pc.delayMs);
            isRef.push_back(false);
        }
        // The reference's rounds, in lanes of ten at most: one writer's
        // rounds follow each other, and each waits for its turn at the line.
        int total = pc.refPace + pc.refKeyed;
        std::vector<bool> refPlan = spreadKeys(total, pc.refKeyed);
        for (int from = 0; from < total; from += refLaneRounds) {
            int count = std::min(refLaneRounds, total - from);
            Caller ref;
            playsReference(ref, setup, kind, paceWriterMode(pc.delayMs, 0, 0));
            ref.script = CallerScript::reference;
            ref.steps = callerReferenceSteps(count);
            ref.keyedRounds.assign(refPlan.begin() + from, refPlan.begin() + from + count);
            ref.delayMs = pc.delayMs;
            ref.lineText = numberLines[4];
            ref.phaseGroup = pc.delayMs * 2 + 1;
            set.callers.push_back(ref);
            delayOf.push_back(pc.delayMs);
            isRef.push_back(true);
        }
    }
    int64_t t0 = hostNowUs();
    // Starting a program holds the loop for a moment (fork, exec): no line
    // runs until every caller has started.
    set.linesFromUs = t0 + int64_t(set.callers.size()) * set.staggerUs + 200000;
    callerSetRun(set, t0 + (getenv("CLAYV_BENCH_QUICK") ? 40000000LL : 300000000LL), CallerUntil::allDone);
    callerSetClose(set);
    out.seconds = double(hostNowUs() - t0) / 1e6;
    for (size_t i = 0; i < set.callers.size(); ++i) {
        const Caller& c = set.callers[i];
        LineFigures& f = (isRef[i] ? out.ref : out.door)[delayOf[i]];
        for (const CallerLineRecord& r : c.lines) addLine(f, r, c.lineText);
        if (isRef[i]) {
            if (c.failed) out.failures.push_back("reference " + std::to_string(delayOf[i]) + " ms: " + c.failure);
            continue;
        }
        ++out.games;
        bool ok = !c.failed && c.scriptDone && c.proc.exitCode == 0;
        if (ok) {
            ++out.gamesDone;
            if (c.peakKiB > 0) out.gameRssKiB.push_back(double(c.peakKiB));
        } else {
            out.failures.push_back("door " + std::to_string(delayOf[i]) + " ms: " +
                                   (c.failed ? c.failure : "exit " + std::to_string(c.proc.exitCode)));
        }
    }
    // Each line's span (from, to) and what drew it, in the order they began.
    std::vector<std::pair<std::pair<int64_t, int64_t>, std::string>> spans;
    for (size_t i = 0; i < set.callers.size(); ++i)
        for (const CallerLineRecord& r : set.callers[i].lines)
            if (r.complete)
                spans.push_back({{r.leadUs, r.starUs},
                                 std::string(isRef[i] ? "reference " : "door ") + std::to_string(delayOf[i]) +
                                     (r.keyed ? " ms keyed" : " ms")});
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) {
        int64_t from = spans[i].first.first;
        auto [before, beforeTo] = spans[i - 1].first;
        if (from >= beforeTo) continue;
        ++out.overlaps;
        if (getenv("CLAYV_BENCH_DEBUG"))
            fprintf(stderr, "overlap %.1f ms: %s, then %s (%.1f ms after its start)\n",
                    double(beforeTo - from) / 1000, spans[i - 1].second.c_str(), spans[i].second.c_str(),
                    double(from - before) / 1000);
    }
    std::string errors;
    for (int n = 1; n <= games; ++n) errors += hostWithoutDoorLogLines(readIfThere(dir, "stderr-" + std::to_string(n) + ".txt"));
    if (!errors.empty()) out.failures.push_back("door stderr: " + errors.substr(0, 200));
    hostRemoveTree(dir);
}

// ---------------------------------------------------------------------------
// 4 and 5. Many doors at once on one folder.

struct ScaleResult {
    int doors = 0;
    LineFigures door, ref;
    int finished = 0, lost = 0, hung = 0, outOfStep = 0;
    double doorCpuSeconds = 0, doorWallSeconds = 0, refCpuSeconds = 0;
    std::vector<double> rssKiB;
    int namesExpected = 0, namesSaved = 0, entries = 0;
    std::vector<std::string> failures;
};

// Every name of the folder's players in RANKS.CLV, each once.
void checkRankings(const std::string& dir, int distinctNames, ScaleResult& out) {
    std::string text = hostReadFile(dir, "RANKS.CLV");
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    std::multiset<std::string> names;
    for (size_t i = 1; i < lines.size(); i += 3) names.insert(lines[i]);
    out.entries = int(lines.size() / 3);
    out.namesExpected = distinctNames;
    for (int n = 0; n < distinctNames; ++n)
        if (names.count("Caller " + lastNameOf(n)) == 1) ++out.namesSaved;
}

void measureScale(const Setup& setup, int doors, ScaleResult& out) {
    out.doors = doors;
    const int level = 21;
    const int distinct = std::min(doors, 50);  // the rankings hold 50 players
    std::string dir = makeFolder(doors, distinct);
    {
        CallerSet set;
        set.staggerUs = 7000;
        set.stallUs = 60000000;
        for (int n = 1; n <= doors; ++n) {
            Caller c;
            playsDoor(c, setup, BenchLine::socketHeadless, dir, n);
            c.script = CallerScript::game;
            c.steps = callerGameSteps(level, 5);
            c.delayMs = 2;
            c.lineText = lineOfLevel(level);
            set.callers.push_back(c);
        }
        int64_t t0 = hostNowUs();
        callerSetRun(set, t0 + 300000000LL, CallerUntil::allDone);
        callerSetClose(set);
        int64_t last = t0;
        for (const Caller& c : set.callers) {
            LineFigures mine;
            for (const CallerLineRecord& r : c.lines) {
                addLine(out.door, r, c.lineText);
                addLine(mine, r, c.lineText);
            }
            last = std::max(last, c.proc.exitedUs);
            if (c.proc.cpuSeconds >= 0) out.doorCpuSeconds += c.proc.cpuSeconds;
            if (c.peakKiB > 0) out.rssKiB.push_back(double(c.peakKiB));
            bool clean = !c.failed && c.scriptDone && c.proc.exitCode == 0;
            if (clean) ++out.finished;
            if (c.failed && c.failure.rfind("hung", 0) == 0) {
                ++out.hung;
            } else if (c.failed && c.failure.rfind("still running", 0) == 0) {
                ++out.hung;
            } else if (!clean) {
                ++out.lost;
            }
            if (clean && mine.lines != 5) ++out.outOfStep;
            if (!clean && out.failures.size() < 3) out.failures.push_back(c.failure);
        }
        out.doorWallSeconds = double(last - t0) / 1e6;
    }
    checkRankings(dir, distinct, out);
    std::string errors;
    for (int n = 1; n <= doors; ++n) errors += hostWithoutDoorLogLines(readIfThere(dir, "stderr-" + std::to_string(n) + ".txt"));
    if (!errors.empty()) out.failures.push_back("door stderr: " + errors.substr(0, 200));
    hostRemoveTree(dir);

    // The reference: as many writers at once, started as far apart, five
    // lines each with pauses between.
    CallerSet set;
    set.staggerUs = 7000;
    for (int n = 0; n < doors; ++n) {
        Caller c;
        playsReference(c, setup, BenchLine::socketHeadless, paceWriterMode(2, 300, 300));
        c.script = CallerScript::reference;
        c.steps = callerReferenceSteps(5);
        c.delayMs = 2;
        c.lineText = numberLines[4];
        set.callers.push_back(c);
    }
    callerSetRun(set, hostNowUs() + 120000000LL, CallerUntil::allDone);
    callerSetClose(set);
    for (const Caller& c : set.callers) {
        for (const CallerLineRecord& r : c.lines) addLine(out.ref, r, c.lineText);
        if (c.proc.cpuSeconds >= 0) out.refCpuSeconds += c.proc.cpuSeconds;
    }
}

// ---------------------------------------------------------------------------
// Printing.

std::string spanText(const std::vector<double>& us, double idealUs) {
    if (us.empty()) return "-";
    double m = benchPercentile(us, 0.5);
    return ms(m) + benchFmt(" (%+.3f)", (m - idealUs) / 1000.0);
}

std::string gapText(const std::vector<double>& us) {
    BenchSummary s = benchSummary(us);
    return benchFmt("%.0f", s.median) + " / " + benchFmt("%.0f", s.p99) + " / " + benchFmt("%.0f us", s.max);
}

void printPace(const char* kindName, int delayMs, int level, const LineFigures& d, const LineFigures& r) {
    double p = delayMs * 1000.0;
    char title[128];
    snprintf(title, sizeof title, "%s, %d ms (start level %d): lines measured", kindName, delayMs, level);
    row(title, std::to_string(d.lines) + " lines", std::to_string(r.lines) + " lines", "");
    snprintf(title, sizeof title, "  first to last byte, median (78 x P = %.0f ms)", 78 * p / 1000);
    std::string goal;
    double dm = benchPercentile(d.spanUs, 0.5), rm = benchPercentile(r.spanUs, 0.5);
    double tolerance = delayMs == 2 ? 0.01 : delayMs == 42 ? 0.002 : 0;
    if (tolerance > 0) {
        bool measured = !std::isnan(dm) && !std::isnan(rm);
        bool holds = measured && std::fabs(dm - rm) <= tolerance * rm;
        goal = benchFmt("within %.1f%% of the reference: ", tolerance * 100) +
               verdict(std::string(kindName) + " pace " + std::to_string(delayMs) + " ms", measured, holds) +
               benchFmt(" (%+.3f%%)", measured ? (dm - rm) / rm * 100 : NAN);
    }
    row(title, spanText(d.spanUs, 78 * p), spanText(r.spanUs, 78 * p), goal);
    BenchSummary ds = benchSummary(d.spanUs), rs = benchSummary(r.spanUs);
    row("  first to last byte, p99 / max", ms(ds.p99) + " / " + ms(ds.max), ms(rs.p99) + " / " + ms(rs.max), "");
    snprintf(title, sizeof title, "  blank line to last byte, median (79 x P = %.0f ms)", 79 * p / 1000);
    row(title, spanText(d.totalUs, 79 * p), spanText(r.totalUs, 79 * p), "");
    row("  gap between bytes, median / p99 / max", gapText(d.gapUs), gapText(r.gapUs), "");
    if (d.joined || r.joined || d.wrongText || d.incomplete)
        row("  bytes sharing a read; wrong or short lines",
            std::to_string(d.joined) + "; " + std::to_string(d.wrongText + d.incomplete),
            std::to_string(r.joined) + "; " + std::to_string(r.wrongText + r.incomplete), "");
    BenchSummary dk = benchSummary(d.keyUs), rk = benchSummary(r.keyUs);
    snprintf(title, sizeof title, "  key to \"*\", median / p99 (n = %zu / %zu)", dk.n, rk.n);
    double limit = p + 500;
    bool measured = dk.n > 0;
    std::string kgoal = benchFmt("p99 < %.1f ms: ", limit / 1000) +
                        verdict(std::string(kindName) + " key " + std::to_string(delayMs) + " ms", measured,
                                measured && dk.p99 < limit);
    row(title, ms(dk.median) + " / " + ms(dk.p99), ms(rk.median) + " / " + ms(rk.p99), kgoal);
    row("  key to \"*\", max; most bytes after the key", ms(dk.max) + "; " + std::to_string(d.maxAfterKey),
        ms(rk.max) + "; " + std::to_string(r.maxAfterKey), "");
}

std::string rssText(std::vector<double> kib) {
    if (kib.empty()) return "-";
    BenchSummary s = benchSummary(kib);
    return benchFmt("%.2f", s.median / 1024) + " / " + benchFmt("%.2f MiB", s.max / 1024);
}

// How busy the machine was in each part, and what the host took from it:
// a busy machine shows in every figure, the references' too.
struct PartLoad {
    BenchMachineTimes before, after;
    int64_t fromUs = 0, toUs = 0;
};

std::map<std::string, PartLoad> partLoads;

void partBegins(const std::string& part) {
    partLoads[part].before = benchMachineTimes();
    partLoads[part].fromUs = hostNowUs();
}

void partEnds(const std::string& part) {
    partLoads[part].after = benchMachineTimes();
    partLoads[part].toUs = hostNowUs();
}

void loadRow(const std::string& part) {
    const PartLoad& l = partLoads[part];
    double wall = double(l.toUs - l.fromUs) / 1e6;
    double cores = double(sysconf(_SC_NPROCESSORS_ONLN));
    row("  machine meanwhile: busy cores (all programs); steal",
        benchFmt("%.2f of ", (l.after.busy - l.before.busy) / wall) + benchFmt("%.0f; ", cores) +
            benchFmt("%.2f%%", (l.after.steal - l.before.steal) / (wall * cores) * 100) + benchFmt(" (%.0f s)", wall),
        "", "");
}

bool partChosen(const std::string& parts, const char* part) {
    return parts.find(std::string(",") + part + ",") != std::string::npos;
}

// A share of a core: the median, its CPU time over the wait, and the max.
std::string waitShareText(const BenchSummary& s) {
    return pct(s.median) + benchFmt(" (%.0f us), ", s.median * waitSeconds * 1e6) + pct(s.max);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--first-byte") {
        // The start-up reference: a byte on the line at once, then wait for
        // the host to hang up.
        ssize_t n = write(1, "x", 1);
        char b;
        while (n >= 0 && read(0, &b, 1) > 0) {
        }
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--wait-poll") referenceWaitPoll();
    if (argc == 5 && std::string(argv[1]) == "--pace-writer")
        referencePaceWriter(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (argc < 2) {
        fprintf(stderr, "usage: %s RANGEDOOR [wait,start,pace,scale,console]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Setup setup;
    std::error_code err;
    setup.program = std::filesystem::absolute(argv[1], err).string();
    setup.self = std::filesystem::canonical("/proc/self/exe", err).string();
    if (access(setup.program.c_str(), X_OK) != 0) {
        fprintf(stderr, "bench_door: %s is not an executable rangedoor\n", setup.program.c_str());
        return 2;
    }

    char date[64];
    time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %Z", localtime(&now));
    printf("rangedoor benchmark, %s, %ld cores, %s\n", date, sysconf(_SC_NPROCESSORS_ONLN), setup.program.c_str());
    printf("%-58s %-27s %-27s %s\n", "figure", "rangedoor", "reference", "goal");
    printf("%s\n", std::string(150, '-').c_str());
    fflush(stdout);
    int64_t began = hostNowUs();
    std::string parts = argc > 2 ? std::string(",") + argv[2] + "," : ",wait,start,pace,scale,console,";

    // 1. Waiting.
    const int waitRepetitions = 3;
    std::map<BenchLine, WaitFigures> waiting;
    partBegins("wait");
    if (partChosen(parts, "wait")) measureWaiting(setup, waitRepetitions, waiting);
    partEnds("wait");
    if (partChosen(parts, "wait")) heading("1. Waiting 10 s at a key prompt: CPU share of one core, median (CPU time in the 10 s), max of " +
            std::to_string(waitRepetitions) + "; reference: a child blocked in poll(-1) on the same line");
    for (BenchLine kind : {BenchLine::localPty, BenchLine::hostPty, BenchLine::socketSysop}) {
        if (!partChosen(parts, "wait")) break;
        const WaitFigures& f = waiting[kind];
        BenchSummary d = benchSummary(f.door), r = benchSummary(f.ref);
        std::string name = kind == BenchLine::localPty ? "local (rangedoor /S on a pty)"
                           : kind == BenchLine::hostPty ? "remote, caller on a pty"
                                                        : "remote, caller on a socket, sysop pty";
        bool measured = d.n > 0;
        row("  " + name, waitShareText(d), waitShareText(r),
            "< 0.1%: " + verdict(std::string("waiting ") + benchLineName(kind), measured, measured && d.max < 0.001));
        for (const std::string& why : f.failures) printf("    note: %s\n", why.c_str());
    }
    if (partChosen(parts, "wait")) loadRow("wait");

    // 6. Start-up.
    const int startRepetitions = 10;
    partBegins("start");
    std::map<BenchLine, StartFigures> starts;
    if (partChosen(parts, "start")) measureStartUp(setup, startRepetitions, starts);
    partEnds("start");

    // 2 and 3. Pace and key, on a pty and on a socket pair.
    std::vector<PaceCase> cases = {
        {1, 42, 7, 32, 2, 30}, {9, 23, 9, 40, 3, 40}, {14, 13, 14, 62, 4, 60}, {21, 2, 18, 60, 30, 60},
    };
    if (getenv("CLAYV_BENCH_QUICK")) cases = {{21, 2, 1, 2, 2, 2}};
    PaceResult pace[2];
    const BenchLine paceKinds[2] = {BenchLine::hostPty, BenchLine::socketSysop};
    for (int k = 0; k < 2 && partChosen(parts, "pace"); ++k) {
        partBegins(k == 0 ? "pace pty" : "pace socket");
        measurePace(setup, paceKinds[k], cases, pace[k]);
        partEnds(k == 0 ? "pace pty" : "pace socket");
    }
    // The 2 ms case again on a handed-over socket with telnet handling on; its
    // reference is the socket's.
    PaceResult paceTelnet;
    std::vector<PaceCase> telnetCases;
    for (PaceCase pc : cases)
        if (pc.delayMs == 2) telnetCases.push_back({pc.level, pc.delayMs, pc.games, pc.keyed, 0, 0});
    if (partChosen(parts, "pace")) {
        partBegins("pace telnet");
        measurePace(setup, BenchLine::socketTelnet, telnetCases, paceTelnet);
        partEnds("pace telnet");
    }
    if (partChosen(parts, "pace")) heading("2, 3. The number line as the caller receives it, one door's line at a time (no other line runs\n"
            "meanwhile); reference: a minimal writer to absolute deadlines on the same kind of line");
    for (int k = 0; k < 2 && partChosen(parts, "pace"); ++k) {
        const char* kindName = k == 0 ? "pty" : "socket";
        for (const PaceCase& pc : cases)
            printPace(kindName, pc.delayMs, pc.level, pace[k].door[pc.delayMs], pace[k].ref[pc.delayMs]);
        row(std::string("  ") + kindName + ": games played to the end; lines that overlapped",
            std::to_string(pace[k].gamesDone) + " of " + std::to_string(pace[k].games) +
                benchFmt(" (%.0f s); ", pace[k].seconds) + std::to_string(pace[k].overlaps),
            "", "");
        for (const std::string& why : pace[k].failures) printf("    note: %s\n", why.c_str());
        loadRow(k == 0 ? "pace pty" : "pace socket");
    }
    for (const PaceCase& pc : telnetCases) {
        if (!partChosen(parts, "pace")) break;
        printPace("socket, telnet", pc.delayMs, pc.level, paceTelnet.door[pc.delayMs], pace[1].ref[pc.delayMs]);
        row("  telnet: games played to the end; lines that overlapped",
            std::to_string(paceTelnet.gamesDone) + " of " + std::to_string(paceTelnet.games) +
                benchFmt(" (%.0f s); ", paceTelnet.seconds) + std::to_string(paceTelnet.overlaps),
            "", "");
        for (const std::string& why : paceTelnet.failures) printf("    note: %s\n", why.c_str());
        loadRow("pace telnet");
    }

    // 4. Many doors.
    ScaleResult scale[3];
    const int counts[3] = {10, 100, 250};
    for (int i = 0; i < 3 && partChosen(parts, "scale"); ++i) {
        partBegins("scale " + std::to_string(i));
        measureScale(setup, counts[i], scale[i]);
        partEnds("scale " + std::to_string(i));
    }
    if (partChosen(parts, "scale")) heading("4. Many doors at once on one folder (socket pairs, no sysop terminal), 2 ms (start level 21),\n"
            "callers 7 ms apart; reference: as many minimal writers at once, 7 ms apart");
    for (int i = 0; i < 3 && partChosen(parts, "scale"); ++i) {
        const ScaleResult& s = scale[i];
        std::string n = std::to_string(s.doors);
        row(n + " doors: lines measured", std::to_string(s.door.lines) + " lines", std::to_string(s.ref.lines) +
            " lines", "");
        BenchSummary dt = benchSummary(s.door.totalUs), rt = benchSummary(s.ref.totalUs);
        std::string goal;
        if (s.doors == 100) {
            bool measured = dt.n > 0;
            bool holds = measured && std::fabs(dt.median - 158000) <= 0.02 * 158000;
            goal = "within 2% of 158 ms: " + verdict("100 doors median", measured, holds);
        }
        row("  blank line to last byte, median (79 x P = 158 ms)", spanText(s.door.totalUs, 158000),
            spanText(s.ref.totalUs, 158000), goal);
        if (s.doors == 100) {
            bool measured = dt.n > 0;
            goal = "within 10 ms: " + verdict("100 doors p99", measured, measured && dt.p99 <= 168000);
        } else {
            goal = "";
        }
        row("  blank line to last byte, p99 / max", ms(dt.p99) + " / " + ms(dt.max), ms(rt.p99) + " / " + ms(rt.max),
            goal);
        row("  first to last byte, median (156 ms)", spanText(s.door.spanUs, 156000), spanText(s.ref.spanUs, 156000),
            "");
        row("  gap between bytes, median / p99 / max", gapText(s.door.gapUs), gapText(s.ref.gapUs), "");
        // The writers sleep between their lines, so their CPU spread over the
        // doors' run time is what they would take at the doors' pace.
        double doorCores = s.doorCpuSeconds / s.doorWallSeconds, refCores = s.refCpuSeconds / s.doorWallSeconds;
        row("  CPU together over the doors' run, cores (per door)",
            benchFmt("%.3f", doorCores) + benchFmt(" (%.3f%%)", doorCores / s.doors * 100),
            benchFmt("%.3f", refCores) + benchFmt(" (%.3f%%)", refCores / s.doors * 100), "");
        row("  CPU per door and game (writer: per 5 lines)", benchFmt("%.1f ms", s.doorCpuSeconds / s.doors * 1000),
            benchFmt("%.1f ms", s.refCpuSeconds / s.doors * 1000), "");
        bool whole = s.finished == s.doors && s.outOfStep == 0 && s.hung == 0 && s.lost == 0;
        std::string steps = std::to_string(s.finished) + " finished, " + std::to_string(s.lost) + " lost, " +
                            std::to_string(s.hung) + " hung, " + std::to_string(s.outOfStep) + " out of step";
        row("  doors finished / lost / hung / out of step", steps, "",
            s.doors == 100 ? "none lost, hung or out of step: " + verdict("100 doors whole", true, whole) : "");
        bool saved = s.namesSaved == s.namesExpected && s.entries == s.namesExpected;
        row("  RANKS.CLV: players saved (entries)",
            std::to_string(s.namesSaved) + " of " + std::to_string(s.namesExpected) + " (" +
                std::to_string(s.entries) + ")",
            "", "every player saved: " + verdict(n + " doors saved", true, saved));
        for (const std::string& why : s.failures) printf("    note: %s\n", why.c_str());
        loadRow("scale " + std::to_string(i));
    }

    // 5. Memory.
    if (partChosen(parts, "pace") || partChosen(parts, "scale")) heading("5. Peak resident memory (VmHWM, read at each prompt up to the farewell), median / max; reference: a\n"
            "minimal program exec'd on the line");
    if (partChosen(parts, "pace") || partChosen(parts, "scale")) {
        std::vector<double> single = pace[0].gameRssKiB;
        single.insert(single.end(), pace[1].gameRssKiB.begin(), pace[1].gameRssKiB.end());
        std::vector<double> refRss;
        for (auto& [kind, f] : starts)
            for (long k : f.refRssKiB) refRss.push_back(double(k));
        BenchSummary s1 = benchSummary(single);
        row("  one door through a game, alone (" + std::to_string(s1.n) + " games)", rssText(single), rssText(refRss),
            "< 4 MiB: " + verdict("memory alone", s1.n > 0, s1.n > 0 && s1.max < 4096));
        BenchSummary s100 = benchSummary(scale[1].rssKiB);
        row("  each of 100 doors at once", rssText(scale[1].rssKiB), "",
            "< 4 MiB: " + verdict("memory of 100", s100.n > 0, s100.n > 0 && s100.max < 4096));
        row("  each of 250 doors at once", rssText(scale[2].rssKiB), "", "");
    }

    // 6. Start-up.
    if (partChosen(parts, "start")) heading("6. Start-up: exec to the caller's first byte, less the summary's 1000 ms sleep, median / p99 (n); "
            "reference: a minimal program exec'd that writes a byte");
    for (BenchLine kind : {BenchLine::hostPty, BenchLine::socketSysop}) {
        if (!partChosen(parts, "start")) break;
        const StartFigures& f = starts[kind];
        BenchSummary d = benchSummary(f.doorUs), r = benchSummary(f.refUs);
        bool measured = d.n > 0;
        row(std::string("  remote, ") + benchLineName(kind),
            ms(d.median) + " / " + ms(d.p99) + " (" + std::to_string(d.n) + ")",
            ms(r.median) + " / " + ms(r.p99) + " (" + std::to_string(r.n) + ")",
            "< 20 ms: " + verdict(std::string("start-up ") + benchLineName(kind), measured,
                                  measured && d.median < 20000));
        for (const std::string& why : f.failures) printf("    note: %s\n", why.c_str());
    }
    if (partChosen(parts, "start")) loadRow("start");

    // 7. The sysop's console.
    partBegins("console");
    if (partChosen(parts, "console")) benchConsolePart(setup.program, setup.self, verdicts);
    partEnds("console");
    if (partChosen(parts, "console")) loadRow("console");

    printf("\nTimes are those of the caller's reads on its end of the line (bytes of one read share its time).\n"
           "Keyed rounds send the key at a moment spread evenly over a pause; the other rounds run to the end.\n"
           "The whole run took %.0f s.\n",
           double(hostNowUs() - began) / 1e6);
    printf("\ngoals: ");
    for (size_t i = 0; i < verdicts.size(); ++i) printf("%s%s", i ? "; " : "", verdicts[i].c_str());
    printf("\n");
    return 0;
}
