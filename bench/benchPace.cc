/*
 * Times the number line as callers receive it and prints the door's figures beside a plain
 * writer's. benchPacePart first runs measurePace on a pty, a socket and a telnet socket, and
 * prints the tables only after all three. measurePace puts doors and reference lanes into one set
 * of callers, with isRef and delayOf matching it index by index, and addLine then files each
 * caller's lines under its delay. Pace comes from the unkeyed rounds, the answer to a key from the
 * keyed ones.
 */
#include "bench/benchPace.h"

#include "bench/benchReference.h"
#include "bench/benchTable.h"
#include "bench/benchUtil.h"
#include "platform/clock.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

namespace {

const int sleepSteps = 100;

// How late each of count sleeps of 1 ms to a moment wakes, in microseconds:
// through the door's own pause (the platform's clockSleepUntil, the one
// wait, in this process as the door calls it), or the reference writer's
// plain clock_nanosleep to the same moments. Both clocks are CLOCK_MONOTONIC.
std::vector<double> sleepLateness(bool doorsPause, int count) {
    // Each deadline is taken afresh from the clock, so one late waking doesn't carry over into the
    // next sample.
    std::vector<double> late;
    for (int i = 0; i < count; ++i) {
        int64_t deadline = clockMicros() + 1000;
        if (doorsPause) {
            clockSleepUntil(deadline);
        } else {
            referenceSleepUntil(deadline);
        }
        late.push_back(double(clockMicros() - deadline));
    }
    return late;
}

std::string latenessText(const std::vector<double>& late) {
    BenchSummary s = benchSummary(late);
    // An empty range has no least element to read, so no samples give NAN.
    double least = late.empty() ? NAN : *std::min_element(late.begin(), late.end());
    return benchFmt("%.0f", least) + " / " + benchFmt("%.0f", s.median) + " / " + benchFmt("%.0f us", s.max);
}

// A pause that oversleeps (a timeout rounded to whole milliseconds, a timer
// slack left at its default) makes every step late; a busy machine makes
// some steps late, not the least of a hundred.
void printSleepLateness() {
    std::vector<double> door = sleepLateness(true, sleepSteps), ref = sleepLateness(false, sleepSteps);
    double least = door.empty() ? NAN : *std::min_element(door.begin(), door.end());
    benchRow("  a 1 ms pause to a moment, lateness least / median / max", latenessText(door), latenessText(ref),
             "least < 200 us: " + benchVerdict("pause lateness", !door.empty(), least < 200));
}

const int refLaneRounds = 10;

// count of total rounds keyed, spread evenly.
std::vector<bool> spreadKeys(int total, int count) {
    std::vector<bool> keyed;
    // A round is keyed where the whole-number share r * count / total steps up. With 5 rounds and
    // 2 keys the shares for r = 0 to 5 are 0, 0, 0, 1, 1, 2, so rounds 2 and 4 are keyed. The
    // steps add up to exactly count as long as count is at most total. A total of 0 skips the loop
    // and with it the division.
    for (int r = 0; r < total; ++r) keyed.push_back((r + 1) * count / total > r * count / total);
    return keyed;
}

// Prints the rows for one delay, door figures d beside reference figures r. 79 characters have 78
// gaps between them, and the pause before the first makes 79 from the blank line: 3276 and 3318 ms
// at a 42 ms delay.
void printPace(const char* kindName, int delayMs, int level, const LineFigures& d, const LineFigures& r) {
    double p = delayMs * 1000.0;
    char title[128];
    snprintf(title, sizeof title, "%s, %d ms (start level %d): lines measured", kindName, delayMs, level);
    benchRow(title, std::to_string(d.lines) + " lines", std::to_string(r.lines) + " lines", "");
    snprintf(title, sizeof title, "  first to last byte, median (78 x P = %.0f ms)", 78 * p / 1000);
    std::string goal;
    double dm = benchPercentile(d.spanUs, 0.5), rm = benchPercentile(r.spanUs, 0.5);
    // Only 2 ms and 42 ms carry a pace goal. The door's median is held against the reference's,
    // not the ideal, so lateness both share doesn't count against the door. At 42 ms, 0.2% of
    // about 3276 ms allows some 6.6 ms; at 2 ms, 1% of about 156 ms allows some 1.6 ms.
    double tolerance = delayMs == 2 ? 0.01 : delayMs == 42 ? 0.002 : 0;
    if (tolerance > 0) {
        bool measured = !std::isnan(dm) && !std::isnan(rm);
        bool holds = measured && std::fabs(dm - rm) <= tolerance * rm;
        goal = benchFmt("within %.1f%% of the reference: ", tolerance * 100) +
               benchVerdict(std::string(kindName) + " pace " + std::to_string(delayMs) + " ms", measured, holds) +
               benchFmt(" (%+.3f%%)", measured ? (dm - rm) / rm * 100 : NAN);
    }
    benchRow(title, benchSpanText(d.spanUs, 78 * p), benchSpanText(r.spanUs, 78 * p), goal);
    BenchSummary ds = benchSummary(d.spanUs), rs = benchSummary(r.spanUs);
    benchRow("  first to last byte, p99 / max", benchMs(ds.p99) + " / " + benchMs(ds.max),
        benchMs(rs.p99) + " / " + benchMs(rs.max), "");
    snprintf(title, sizeof title, "  blank line to last byte, median (79 x P = %.0f ms)", 79 * p / 1000);
    benchRow(title, benchSpanText(d.totalUs, 79 * p), benchSpanText(r.totalUs, 79 * p), "");
    benchRow("  gap between bytes, median / p99 / max", benchGapText(d.gapUs), benchGapText(r.gapUs), "");
    if (d.joined || r.joined || d.wrongText || d.incomplete)
        benchRow("  bytes sharing a read; wrong or short lines",
            std::to_string(d.joined) + "; " + std::to_string(d.wrongText + d.incomplete),
            std::to_string(r.joined) + "; " + std::to_string(r.wrongText + r.incomplete), "");
    BenchSummary dk = benchSummary(d.keyUs), rk = benchSummary(r.keyUs);
    snprintf(title, sizeof title, "  key to \"*\", median / p99 (n = %zu / %zu)", dk.n, rk.n);
    // A key that arrives just after a check waits for the next one, up to a pause away, so the
    // limit is one pause plus 500 us: 2.5 ms at 2 ms, 42.5 ms at 42 ms.
    double limit = p + 500;
    bool measured = dk.n > 0;
    std::string kgoal = benchFmt("p99 < %.1f ms: ", limit / 1000) +
                        benchVerdict(std::string(kindName) + " key " + std::to_string(delayMs) + " ms", measured,
                                measured && dk.p99 < limit);
    benchRow(title, benchMs(dk.median) + " / " + benchMs(dk.p99), benchMs(rk.median) + " / " + benchMs(rk.p99), kgoal);
    benchRow("  key to \"*\", max; most bytes after the key", benchMs(dk.max) + "; " + std::to_string(d.maxAfterKey),
        benchMs(rk.max) + "; " + std::to_string(r.maxAfterKey), "");
}

// How many of the set's lines began before the one before them ended; with
// CLAYV_BENCH_DEBUG set, which they were, on standard error.
int overlappingLines(const CallerSet& set, const std::vector<bool>& isRef, const std::vector<int>& delayOf) {
    // Each line's span (from, to) and what drew it, in the order they began.
    std::vector<std::pair<std::pair<int64_t, int64_t>, std::string>> spans;
    // Incomplete lines are skipped; a span runs from the blank line to the "*".
    for (size_t i = 0; i < set.callers.size(); ++i)
        for (const CallerLineRecord& r : set.callers[i].lines)
            if (r.complete)
                spans.push_back({{r.leadUs, r.starUs},
                                 std::string(isRef[i] ? "reference " : "door ") + std::to_string(delayOf[i]) +
                                     (r.keyed ? " ms keyed" : " ms")});
    // Pairs compare by start time first, which puts each line next to the one that began just
    // before it; the loop below relies on this.
    std::sort(spans.begin(), spans.end());
    int overlaps = 0;
    for (size_t i = 1; i < spans.size(); ++i) {
        int64_t from = spans[i].first.first;
        auto [before, beforeTo] = spans[i - 1].first;
        // A line that begins in the very microsecond the earlier one ended is no overlap.
        if (from >= beforeTo) continue;
        ++overlaps;
        if (getenv("CLAYV_BENCH_DEBUG"))
            fprintf(stderr, "overlap %.1f ms: %s, then %s (%.1f ms after its start)\n",
                    double(beforeTo - from) / 1000, spans[i - 1].second.c_str(), spans[i].second.c_str(),
                    double(from - before) / 1000);
    }
    return overlaps;
}

}  // namespace

void measurePace(const BenchSetup& setup, BenchLine kind, const std::vector<PaceCase>& cases, int64_t limitUs,
                 PaceResult& out) {
    // One folder serves all the cases, so their games are totalled first, and node numbers run on
    // from case to case so that no two doors share one.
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
        // Keys are spread over the whole case and then cut into fives, so games differ in how many
        // they get: 32 keys over 7 games leave 3 of the 35 rounds unkeyed.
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
            // Doors get even group numbers and writers odd ones, so the two never share a group at
            // any delay: 84 and 85 at 42 ms.
            c.phaseGroup = pc.delayMs * 2;
            set.callers.push_back(c);
            delayOf.push_back(pc.delayMs);
            isRef.push_back(false);
        }
        // The reference's rounds, in lanes of ten at most: one writer's
        // rounds follow each other, and each waits for its turn at the line.
        int total = pc.refPace + pc.refKeyed;
        // A total of 32 makes lanes of 10, 10, 10 and 2. The telnet cases ask for no reference
        // rounds, so their total is 0 and no lane is made.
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
    // The limit counts from t0, so the wait for all the starts uses up part of it: 73 callers in
    // the full run, 150 ms apart plus 200 ms, take 11.15 s.
    callerSetRun(set, t0 + limitUs, CallerUntil::allDone);
    callerSetClose(set);
    out.seconds = double(hostNowUs() - t0) / 1e6;
    for (size_t i = 0; i < set.callers.size(); ++i) {
        const Caller& c = set.callers[i];
        LineFigures& f = (isRef[i] ? out.ref : out.door)[delayOf[i]];
        // Lines from a game that failed later still count; addLine alone decides which are usable.
        for (const CallerLineRecord& r : c.lines) addLine(f, r, c.lineText, delayOf[i]);
        if (isRef[i]) {
            if (c.failed) out.failures.push_back("reference " + std::to_string(delayOf[i]) + " ms: " + c.failure);
            continue;
        }
        ++out.games;
        // A game is done only if the script reached its end and the door exited with 0. Memory is
        // sampled from those games alone, and only where a peak was read.
        bool ok = !c.failed && c.scriptDone && c.proc.exitCode == 0;
        if (ok) {
            ++out.gamesDone;
            if (c.peakKiB > 0) out.gameRssKiB.push_back(double(c.peakKiB));
        } else {
            out.failures.push_back("door " + std::to_string(delayOf[i]) + " ms: " +
                                   (c.failed ? c.failure : "exit " + std::to_string(c.proc.exitCode)));
        }
    }
    out.overlaps = overlappingLines(set, isRef, delayOf);
    // The doors' error output is looked up in the folder, so this must come before the folder is
    // removed.
    std::string errors = doorErrorsText(dir, games);
    if (!errors.empty()) out.failures.push_back("door stderr: " + errors.substr(0, 200));
    hostRemoveTree(dir);
}

void benchPacePart(const BenchSetup& setup, PaceResult pace[2]) {
    // An unkeyed round runs through all 79 pauses, 3.3 s at 42 ms but 0.16 s at 2 ms. The rows
    // leave 3, 5, 8 and 30 rounds unkeyed out of 35, 45, 70 and 90, so the longer delays rest on
    // few pace samples.
    std::vector<PaceCase> cases = {
        {1, 42, 7, 32, 2, 30}, {9, 23, 9, 40, 3, 40}, {14, 13, 14, 62, 4, 60}, {21, 2, 18, 60, 30, 60},
    };
    if (getenv("CLAYV_BENCH_QUICK")) cases = {{21, 2, 1, 2, 2, 2}};
    const BenchLine paceKinds[2] = {BenchLine::hostPty, BenchLine::socketSysop};
    for (int k = 0; k < 2; ++k) {
        benchPartBegins(k == 0 ? "pace pty" : "pace socket");
        measurePace(setup, paceKinds[k], cases, getenv("CLAYV_BENCH_QUICK") ? 40000000LL : 300000000LL, pace[k]);
        benchPartEnds(k == 0 ? "pace pty" : "pace socket");
    }
    // The 2 ms case again on a handed-over socket with telnet handling on; its
    // reference is the socket's.
    PaceResult paceTelnet;
    // The telnet rows look up their reference by delay in pace[1], so each delay here must be one
    // the socket run measured. Picking from the same list keeps that true, in the quick run too.
    std::vector<PaceCase> telnetCases;
    for (PaceCase pc : cases)
        if (pc.delayMs == 2) telnetCases.push_back({pc.level, pc.delayMs, pc.games, pc.keyed, 0, 0});
    benchPartBegins("pace telnet");
    measurePace(setup, BenchLine::socketTelnet, telnetCases, getenv("CLAYV_BENCH_QUICK") ? 40000000LL : 300000000LL,
                paceTelnet);
    benchPartEnds("pace telnet");
    benchHeading("2, 3. The number line as the caller receives it, one door's line at a time (no other line runs\n"
            "meanwhile); reference: a minimal writer to absolute deadlines on the same kind of line");
    printSleepLateness();
    for (int k = 0; k < 2; ++k) {
        const char* kindName = k == 0 ? "pty" : "socket";
        for (const PaceCase& pc : cases)
            printPace(kindName, pc.delayMs, pc.level, pace[k].door[pc.delayMs], pace[k].ref[pc.delayMs]);
        benchRow(std::string("  ") + kindName + ": games played to the end; lines that overlapped",
            std::to_string(pace[k].gamesDone) + " of " + std::to_string(pace[k].games) +
                benchFmt(" (%.0f s); ", pace[k].seconds) + std::to_string(pace[k].overlaps),
            "", "");
        for (const std::string& why : pace[k].failures) printf("    note: %s\n", why.c_str());
        benchLoadRow(k == 0 ? "pace pty" : "pace socket");
    }
    for (const PaceCase& pc : telnetCases) {
        printPace("socket, telnet", pc.delayMs, pc.level, paceTelnet.door[pc.delayMs], pace[1].ref[pc.delayMs]);
        benchRow("  telnet: games played to the end; lines that overlapped",
            std::to_string(paceTelnet.gamesDone) + " of " + std::to_string(paceTelnet.games) +
                benchFmt(" (%.0f s); ", paceTelnet.seconds) + std::to_string(paceTelnet.overlaps),
            "", "");
        for (const std::string& why : paceTelnet.failures) printf("    note: %s\n", why.c_str());
        benchLoadRow("pace telnet");
    }
}
