#include "bench/benchWorst.h"

#include <cmath>

#include "bench/benchLineFigures.h"
#include "bench/benchTable.h"
#include "bench/benchUtil.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

namespace {


// How many characters came at least lateUs after their place on the even grid.
int wholeCharactersLate(const LineFigures& f, double lateUs) {
    // Lateness of exactly lateUs counts: with 2000, the values 1999, 2000 and 4100 give 2.
    return int(std::count_if(f.lateUs.begin(), f.lateUs.end(), [&](double late) { return late >= lateUs; }));
}

struct WorstResult {
    int players = 0;
    LineFigures lines;
    int finished = 0, failed = 0;
    double cpuSeconds = 0, wallSeconds = 0;
    double lineCpuSeconds = 0;  // from each "Pull!" to its "*", summed
    int linesTimed = 0;
    double startCpuSeconds = 0;  // from the start to the first prompt, summed
    int startsTimed = 0;
    int processesTimed = 0;     // whose whole CPU was read
    size_t rounds = 0;  // moments at which every key went out
    std::vector<std::string> failures;
};

// count doors on one folder and as many reference writers, all in one run
// and taking turns at starting, each round's key sent to every one of them
// at one moment, so that all the lines are drawn at once, five rounds each.
// Doors and writers meet the same machine at the same moments.
// What the caller read and sent, as the replaying reference's trace (see
// referenceReplay): each read's bytes at its moment after the last key.
std::string traceOf(const Caller& c) {
    std::string trace;
    int64_t from = c.startAtUs;
    size_t done = 0, key = 0;
    auto keyBefore = [&](int64_t t) { return key < c.keysSent.size() && c.keysSent[key].first <= t; };
    for (const auto& [t, end] : c.reads) {
        while (keyBefore(t)) {
            trace += "K " + std::to_string(c.keysSent[key].second.size()) + "\n" + c.keysSent[key].second;
            from = c.keysSent[key].first;
            ++key;
        }
        trace += "W " + std::to_string(t - from) + " " + std::to_string(end - done) + "\n";
        trace.append(c.bytes, done, end - done);
        done = end;
    }
    return trace;
}

void addCpu(WorstResult& out, const Caller& c) {
    if (c.proc.cpuSeconds >= 0) {
        out.cpuSeconds += c.proc.cpuSeconds;
        ++out.processesTimed;
    }
    out.lineCpuSeconds += c.lineCpuSeconds;
    out.linesTimed += c.linesTimed;
    if (c.firstPromptCpuSeconds >= 0) {
        out.startCpuSeconds += c.firstPromptCpuSeconds;
        ++out.startsTimed;
    }
}

// A caller who plays one whole game of five rounds at a level on node
// `node` of dir, headless on a socket pair, at 2 ms.
static Caller doorGameCaller(const BenchSetup& setup, const std::string& dir, int node, int level) {
    Caller c;
    playsDoor(c, setup, BenchLine::socketHeadless, dir, node);
    c.script = CallerScript::game;
    c.steps = callerGameSteps(level, 5);
    c.lineText = lineOfLevel(level);
    c.delayMs = 2;
    return c;
}

void measureWorst(const BenchSetup& setup, int count, WorstResult& doors, WorstResult& writers,
                  std::vector<std::string>& traces) {
    const int level = 21;
    std::string dir = makeFolder(count, std::min(count, 50));
    CallerSet set;
    set.staggerUs = 7000;
    set.stallUs = 60000000;
    set.roundsTogether = true;
    std::vector<bool> isWriter;
    for (int n = 1; n <= count; ++n)
        for (bool writer : {false, true}) {
            Caller c;
            if (writer) {
                // As the door: 2 s from the key to the line ("Get ready...",
                // "Pull!"), 2 s after it (the remark).
                playsReference(c, setup, BenchLine::socketHeadless, paceWriterMode(2, 2000, 2000));
                c.script = CallerScript::reference;
                c.steps = callerReferenceSteps(5);
                c.lineText = numberLines[4];
                c.delayMs = 2;
            } else {
                c = doorGameCaller(setup, dir, n, level);
                c.recordTrace = true;
            }
            set.callers.push_back(c);
            isWriter.push_back(writer);
        }
    int64_t t0 = hostNowUs();
    callerSetRun(set, t0 + 300000000LL, CallerUntil::allDone);
    callerSetClose(set);
    int64_t last[2] = {t0, t0};
    // CLAYV_BENCH_LINES=FILE: every line's character times, for a closer look.
    FILE* dump = getenv("CLAYV_BENCH_LINES") ? fopen(getenv("CLAYV_BENCH_LINES"), "a") : nullptr;
    for (size_t i = 0; i < set.callers.size(); ++i) {
        const Caller& c = set.callers[i];
        bool writer = isWriter[i];
        WorstResult& out = writer ? writers : doors;
        for (const CallerLineRecord& r : c.lines) {
            addLine(out.lines, r, c.lineText, 2);
            if (!dump) continue;
            fprintf(dump, "%s %d %zu %d %lld", writer ? "writer" : "door", count, i, r.round, (long long)r.leadUs);
            for (int64_t t : r.times) fprintf(dump, " %lld", (long long)(t - r.leadUs));
            fprintf(dump, "\n");
        }
        last[writer] = std::max(last[writer], c.proc.exitedUs);
        addCpu(out, c);
        if (!writer) traces.push_back(traceOf(c));
        bool clean = !c.failed && c.scriptDone && (writer || c.proc.exitCode == 0);
        if (clean) {
            ++out.finished;
        } else {
            ++out.failed;
            if (out.failures.size() < 3) out.failures.push_back(c.failure);
        }
    }
    if (dump) fclose(dump);
    for (bool writer : {false, true}) {
        WorstResult& out = writer ? writers : doors;
        out.players = count;
        out.wallSeconds = double(last[writer] - t0) / 1e6;
        out.rounds = set.releasesUs.size();
    }
    std::string errors = doorErrorsText(dir, count);
    if (!errors.empty()) doors.failures.push_back("door stderr: " + errors.substr(0, 200));
    hostRemoveTree(dir);
}

// As many replaying references as doors, each replaying one door's game
// from the run before, their callers playing the same script with every
// round's key sent to all at one moment, as the doors' were.
void measureReplays(const BenchSetup& setup, const std::vector<std::string>& traces, WorstResult& out) {
    const int level = 21;
    std::string dir = hostTempDir("clayv-bench-replay-");
    CallerSet set;
    set.staggerUs = 7000;
    set.stallUs = 60000000;
    set.roundsTogether = true;
    for (size_t i = 0; i < traces.size(); ++i) {
        std::string name = "trace-" + std::to_string(i + 1);
        hostWriteFile(dir, name, traces[i]);
        Caller c;
        playsReference(c, setup, BenchLine::socketHeadless, {"--replay", dir + "/" + name});
        c.script = CallerScript::game;
        c.steps = callerGameSteps(level, 5);
        c.lineText = lineOfLevel(level);
        c.delayMs = 2;
        set.callers.push_back(c);
    }
    int64_t t0 = hostNowUs();
    callerSetRun(set, t0 + 300000000LL, CallerUntil::allDone);
    callerSetClose(set);
    for (const Caller& c : set.callers) {
        addCpu(out, c);
        if (!c.failed && c.scriptDone) {
            ++out.finished;
        } else {
            ++out.failed;
            if (out.failures.size() < 3) out.failures.push_back(c.failure);
        }
    }
    out.players = int(traces.size());
    hostRemoveTree(dir);
}

}  // namespace

// games doors at once in each of three folders (all six dozen at once, the
// folders taking turns at starting them), each folder holding the files of
// its count of nodes: a drop file and a second file each, as a board's
// folder holds its nodes' drop files beside other programs' files.
void measureFolderGrowth(const BenchSetup& setup, int games, int runs, std::vector<FolderGrowth>& out) {
    const int level = 21;
    out.clear();
    std::vector<std::string> dirs;
    for (int nodes : folderGrowthNodes) {
        std::string dir = makeFolder(nodes, std::min(nodes, 50));
        for (int n = 1; n <= nodes; ++n) hostWriteFile(dir, "NODE" + std::to_string(n) + ".DAT", "node\r\n");
        dirs.push_back(dir);
        out.push_back({nodes, NAN, NAN, 0, 0, {}});
    }
    // The runs one after the other, their games pooled: no folder holds
    // more nodes than the smallest's 10 at once.
    CallerSet set;
    std::vector<size_t> folderOf;
    for (int run = 0; run < runs; ++run) {
        CallerSet one;
        one.staggerUs = 7000;
        one.stallUs = 60000000;
        for (int g = 1; g <= games; ++g)
            for (size_t f = 0; f < dirs.size(); ++f) {
                one.callers.push_back(doorGameCaller(setup, dirs[f], g, level));
                folderOf.push_back(f);
            }
        int64_t t0 = hostNowUs();
        callerSetRun(one, t0 + 300000000LL, CallerUntil::allDone);
        callerSetClose(one);
        for (Caller& c : one.callers) set.callers.push_back(std::move(c));
    }
    std::vector<std::vector<double>> cpu(dirs.size()), rest(dirs.size());
    for (size_t i = 0; i < set.callers.size(); ++i) {
        const Caller& c = set.callers[i];
        FolderGrowth& g = out[folderOf[i]];
        if (!c.failed && c.scriptDone && c.proc.exitCode == 0 && c.proc.cpuSeconds >= 0) {
            ++g.finished;
            cpu[folderOf[i]].push_back(c.proc.cpuSeconds * 1000);
            if (c.linesTimed == 5) rest[folderOf[i]].push_back((c.proc.cpuSeconds - c.lineCpuSeconds) * 1000);
        } else {
            ++g.failed;
            if (g.failures.size() < 3) g.failures.push_back(c.failure);
        }
    }
    for (size_t f = 0; f < dirs.size(); ++f) {
        out[f].cpuPerGameMs = benchPercentile(cpu[f], 0.5);
        out[f].restPerGameMs = benchPercentile(rest[f], 0.5);
        std::string errors = doorErrorsText(dirs[f], games);
        if (!errors.empty()) out[f].failures.push_back("door stderr: " + errors.substr(0, 200));
        hostRemoveTree(dirs[f]);
    }
}

void benchFolderPart(const BenchSetup& setup) {
    const int games = folderGrowthGames;
    benchPartBegins("folder");
    std::vector<FolderGrowth> growth;
    measureFolderGrowth(setup, games, folderGrowthRuns, growth);
    benchPartEnds("folder");
    benchHeading("7b. A game's CPU as the board grows: " + std::to_string(games) +
                 " doors at once in each of three folders holding the files of 10, 100 and 250 nodes\n"
                 "(a drop file and a second file each), 2 ms, a whole game of five rounds at level 21");
    const FolderGrowth& few = growth[0];
    for (const FolderGrowth& g : growth) {
        bool measured = !std::isnan(g.cpuPerGameMs) && !std::isnan(few.cpuPerGameMs) && few.cpuPerGameMs > 0;
        double ratio = measured ? g.cpuPerGameMs / few.cpuPerGameMs : NAN;
        std::string goal;
        if (g.nodes != few.nodes) {
            goal = benchFmt("within 5%% of 10 nodes' (%+.1f%%): ", (ratio - 1) * 100) +
                   benchVerdict(std::to_string(g.nodes) + " nodes' files, CPU per game", measured,
                                measured && std::fabs(ratio - 1) <= 0.05);
        }
        benchRow("  CPU per game, median, with " + std::to_string(g.nodes) + " nodes' files (" +
                     std::to_string(g.finished) + " games)",
            benchFmt("%.2f ms", g.cpuPerGameMs), "", goal);
        bool restMeasured = !std::isnan(g.restPerGameMs) && !std::isnan(few.restPerGameMs) && few.restPerGameMs > 0;
        benchRow("    of it, outside the number lines",
            benchFmt("%.2f ms", g.restPerGameMs), "",
            g.nodes == few.nodes || !restMeasured ? ""
                : benchFmt("%+.1f%% against 10 nodes'", (g.restPerGameMs / few.restPerGameMs - 1) * 100));
        for (const std::string& why : g.failures) printf("    note: %s\n", why.c_str());
    }
    benchLoadRow("folder");
}

void benchWorstPart(const BenchSetup& setup) {
    WorstResult worst[2][2];  // [100, 250][door, writers]
    WorstResult replays[2];
    const int worstCounts[2] = {100, 250};
    for (int i = 0; i < 2; ++i) {
        benchPartBegins("worst " + std::to_string(i));
        std::vector<std::string> traces;
        measureWorst(setup, worstCounts[i], worst[i][0], worst[i][1], traces);
        measureReplays(setup, traces, replays[i]);
        benchPartEnds("worst " + std::to_string(i));
    }
    benchHeading("7. The worst hour: 100 and 250 doors on one folder (socket pairs, no sysop terminal), 2 ms, every\n"
                "round's key sent to all at one moment so that every line is drawn at once; reference: as many\n"
                "minimal deadline writers in the same run, their keys sent at the same moments");
    for (int i = 0; i < 2; ++i) {
        const WorstResult& d = worst[i][0];
        const WorstResult& r = worst[i][1];
        std::string n = std::to_string(d.players);
        benchRow(n + " at once: lines measured (moments all keys went)",
            std::to_string(d.lines.lines) + " (" + std::to_string(d.rounds) + ")",
            std::to_string(r.lines.lines) + " (" + std::to_string(r.rounds) + ")", "");
        BenchSummary dt = benchSummary(d.lines.totalUs), rt = benchSummary(r.lines.totalUs);
        BenchSummary dl = benchSummary(d.lines.lateUs), rl = benchSummary(r.lines.lateUs);
        bool measured = dt.n > 0;
        benchRow("  blank line to last byte, median (79 x 2 = 158 ms)", benchSpanText(d.lines.totalUs, 158000),
            benchSpanText(r.lines.totalUs, 158000),
            "within 1% of 158 ms: " + benchVerdict(n + " at once median", measured,
                                                    measured && std::fabs(dt.median - 158000) <= 1580));
        benchRow("  blank line to last byte, p99 / max", benchMs(dt.p99) + " / " + benchMs(dt.max),
            benchMs(rt.p99) + " / " + benchMs(rt.max),
            "p99 within 5 ms: " + benchVerdict(n + " at once p99", measured, measured && dt.p99 <= 163000));
        benchRow("  gap between bytes, median / p99 / max", benchGapText(d.lines.gapUs), benchGapText(r.lines.gapUs),
            "");
        benchRow("  lateness against the even grid, median / p99 / max",
            benchFmt("%.0f", dl.median) + " / " + benchFmt("%.0f", dl.p99) + " / " + benchFmt("%.0f us", dl.max),
            benchFmt("%.0f", rl.median) + " / " + benchFmt("%.0f", rl.p99) + " / " + benchFmt("%.0f us", rl.max),
            "");
        // A character a whole pause late is one the machine did not run its
        // program for in time, or one the program lost: the writers beside
        // the doors tell the two apart.
        int doorLate = wholeCharactersLate(d.lines, 2000), refLate = wholeCharactersLate(r.lines, 2000);
        bool lateHolds = dl.n > 0 && doorLate == 0;
        benchRow("  characters a whole character (2 ms) late, of all",
            std::to_string(doorLate) + " of " + std::to_string(dl.n),
            std::to_string(refLate) + " of " + std::to_string(rl.n),
            "none: " + benchVerdict(n + " at once lateness", dl.n > 0, lateHolds) +
                (!lateHolds && refLate > 0 ? " (the writers too: the machine)" : ""));
        double dCores = d.cpuSeconds / d.wallSeconds, rCores = r.cpuSeconds / r.wallSeconds;
        benchRow("  CPU over the run, cores (per player); per line",
            benchFmt("%.3f", dCores) + benchFmt(" (%.3f%%); ", dCores / d.players * 100) +
                benchFmt("%.2f ms", d.cpuSeconds * 1000 / std::max(1, d.lines.lines + d.lines.keyed)),
            benchFmt("%.3f", rCores) + benchFmt(" (%.3f%%); ", rCores / r.players * 100) +
                benchFmt("%.2f ms", r.cpuSeconds * 1000 / std::max(1, r.lines.lines + r.lines.keyed)),
            "");
        // Where the door's CPU goes: the lines against the writers', the rest
        // of the game against a replay of the door's own bytes at the same
        // moments (the same screens and pauses, nothing else).
        const WorstResult& p = replays[i];
        double dLine = d.lineCpuSeconds * 1000 / std::max(1, d.linesTimed);
        double rLine = r.lineCpuSeconds * 1000 / std::max(1, r.linesTimed);
        bool linesTimed = d.linesTimed > 0 && r.linesTimed > 0 && rLine > 0;
        benchRow("  CPU from \"Pull!\" to \"*\", per line (lines timed)",
            benchFmt("%.3f ms", dLine) + " (" + std::to_string(d.linesTimed) + ")",
            benchFmt("%.3f ms", rLine) + " (" + std::to_string(r.linesTimed) + ")",
            benchFmt("at most 1.15 x the writer's (%.2f x): ", linesTimed ? dLine / rLine : NAN) +
                benchVerdict(n + " at once line CPU", linesTimed, linesTimed && dLine <= 1.15 * rLine));
        double dRest = (d.cpuSeconds - d.lineCpuSeconds) * 1000 / std::max(1, d.processesTimed);
        double pRest = (p.cpuSeconds - p.lineCpuSeconds) * 1000 / std::max(1, p.processesTimed);
        bool restTimed = d.processesTimed > 0 && p.processesTimed > 0 && p.failed == 0 && pRest > 0;
        benchRow("  CPU of the rest of the game, per game (against its replay)",
            benchFmt("%.2f ms", dRest), benchFmt("%.2f ms", pRest) + " (replay; " + std::to_string(p.finished) +
                " of " + std::to_string(p.players) + " finished)",
            benchFmt("at most 1.25 x the replay's (%.2f x): ", restTimed ? dRest / pRest : NAN) +
                benchVerdict(n + " at once rest of the game's CPU", restTimed, restTimed && dRest <= 1.25 * pRest));
        double dStart = d.startCpuSeconds * 1000 / std::max(1, d.startsTimed);
        double pStart = p.startCpuSeconds * 1000 / std::max(1, p.startsTimed);
        benchRow("    of it, from the start to the first prompt (the first screen)", benchFmt("%.2f ms", dStart),
            benchFmt("%.2f ms", pStart) + " (replay)", "");
        for (const std::string& why : p.failures) printf("    note (replay): %s\n", why.c_str());
        benchRow("  finished / failed", std::to_string(d.finished) + " / " + std::to_string(d.failed),
            std::to_string(r.finished) + " / " + std::to_string(r.failed),
            "all finish: " + benchVerdict(n + " at once finished", true, d.failed == 0 && d.finished == d.players));
        for (const std::string& why : d.failures) printf("    note: %s\n", why.c_str());
        for (const std::string& why : r.failures) printf("    note (reference): %s\n", why.c_str());
        benchLoadRow("worst " + std::to_string(i));
    }
}
