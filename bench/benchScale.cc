/*
 * Plays 10, 100 and 250 doors at once in a shared folder, then as many plain writers, and prints
 * both side by side. measureScale runs the doors first, sorts each into finished, hung or lost,
 * and checks the rankings file they wrote together; only then does it start the writers, so the
 * two loads are taken in turn. Results go into scale[0] to scale[2] in that order. The goals for
 * timing and for whole games are set only at 100 doors, while saved players are judged at each
 * size.
 */
#include "bench/benchScale.h"

#include <cmath>
#include <set>

#include "bench/benchTable.h"
#include "bench/benchUtil.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

namespace {

// Every name of the folder's players in RANKS.CLV, each once.
void checkRankings(const std::string& dir, int distinctNames, ScaleResult& out) {
    std::string text = hostReadFile(dir, "RANKS.CLV");
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        // A last line without an ending still counts; at then passes the end of the text and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // An entry takes three lines with the name on the second, so names sit at 1, 4, 7 and so on. A
    // multiset keeps repeats, which lets the test below reject a player entered twice.
    std::multiset<std::string> names;
    for (size_t i = 1; i < lines.size(); i += 3) names.insert(lines[i]);
    out.entries = int(lines.size() / 3);
    out.namesExpected = distinctNames;
    for (int n = 0; n < distinctNames; ++n)
        if (names.count("Caller " + lastNameOf(n)) == 1) ++out.namesSaved;
}

void measureScale(const BenchSetup& setup, int doors, ScaleResult& out) {
    out.doors = doors;
    const int level = 21;
    const int distinct = std::min(doors, 50);  // the rankings hold 50 players
    // With the cap, 100 and 250 doors are both checked for 50 names, and 10 doors for 10.
    std::string dir = makeFolder(doors, distinct);
    {
        // The inner block ends this set's life before the writers' set is built.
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
        // Wall time runs from before the first start to the last exit, so it includes the
        // staggered starts, about 1.7 s for 250 doors.
        int64_t last = t0;
        for (const Caller& c : set.callers) {
            // Each line goes both into the shared figures and into this caller's own, which show
            // whether it got all five.
            LineFigures mine;
            for (const CallerLineRecord& r : c.lines) {
                addLine(out.door, r, c.lineText, 2);
                addLine(mine, r, c.lineText, 2);
            }
            last = std::max(last, c.proc.exitedUs);
            if (c.proc.cpuSeconds >= 0) out.doorCpuSeconds += c.proc.cpuSeconds;
            if (c.peakKiB > 0) out.rssKiB.push_back(double(c.peakKiB));
            bool clean = !c.failed && c.scriptDone && c.proc.exitCode == 0;
            if (clean) ++out.finished;
            // The failure's opening words tell a hang from other failures, so this depends on how
            // the caller words them. A clean door has no failure, and a door that isn't clean
            // lands in just one of hung and lost, so finished, hung and lost add up to the number
            // of doors.
            if (c.failed && c.failure.rfind("hung", 0) == 0) {
                ++out.hung;
            } else if (c.failed && c.failure.rfind("still running", 0) == 0) {
                ++out.hung;
            } else if (!clean) {
                ++out.lost;
            }
            // mine.lines counts only whole, unkeyed lines with the right text, so a door can
            // finish cleanly and still fall short of five.
            if (clean && mine.lines != 5) ++out.outOfStep;
            // Three messages are enough to show a cause without 250 failing doors filling the
            // report.
            if (!clean && out.failures.size() < 3) out.failures.push_back(c.failure);
        }
        out.doorWallSeconds = double(last - t0) / 1e6;
    }
    checkRankings(dir, distinct, out);
    std::string errors = doorErrorsText(dir, doors);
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
        for (const CallerLineRecord& r : c.lines) addLine(out.ref, r, c.lineText, 2);
        if (c.proc.cpuSeconds >= 0) out.refCpuSeconds += c.proc.cpuSeconds;
    }
}

}  // namespace

void benchScalePart(const BenchSetup& setup, ScaleResult scale[3]) {
    const int counts[3] = {10, 100, 250};
    for (int i = 0; i < 3; ++i) {
        benchPartBegins("scale " + std::to_string(i));
        measureScale(setup, counts[i], scale[i]);
        benchPartEnds("scale " + std::to_string(i));
    }
    benchHeading("4. Many doors at once on one folder (socket pairs, no sysop terminal), 2 ms (start level 21),\n"
            "callers 7 ms apart; reference: as many minimal writers at once, 7 ms apart");
    for (int i = 0; i < 3; ++i) {
        const ScaleResult& s = scale[i];
        std::string n = std::to_string(s.doors);
        benchRow(n + " doors: lines measured", std::to_string(s.door.lines) + " lines", std::to_string(s.ref.lines) +
            " lines", "");
        BenchSummary dt = benchSummary(s.door.totalUs), rt = benchSummary(s.ref.totalUs);
        std::string goal;
        if (s.doors == 100) {
            bool measured = dt.n > 0;
            // The median is held against the ideal 79 x 2 ms, not against the writers: it must lie
            // between 154.84 and 161.16 ms.
            bool holds = measured && std::fabs(dt.median - 158000) <= 0.02 * 158000;
            goal = "within 2% of 158 ms: " + benchVerdict("100 doors median", measured, holds);
        }
        benchRow("  blank line to last byte, median (79 x P = 158 ms)", benchSpanText(s.door.totalUs, 158000),
            benchSpanText(s.ref.totalUs, 158000), goal);
        if (s.doors == 100) {
            bool measured = dt.n > 0;
            // 168000 us is the ideal 158 ms plus the 10 ms allowed.
            goal = "within 10 ms: " + benchVerdict("100 doors p99", measured, measured && dt.p99 <= 168000);
        } else {
            goal = "";
        }
        benchRow("  blank line to last byte, p99 / max", benchMs(dt.p99) + " / " + benchMs(dt.max),
            benchMs(rt.p99) + " / " + benchMs(rt.max),
            goal);
        benchRow("  first to last byte, median (156 ms)", benchSpanText(s.door.spanUs, 156000),
            benchSpanText(s.ref.spanUs, 156000),
            "");
        benchRow("  gap between bytes, median / p99 / max", benchGapText(s.door.gapUs), benchGapText(s.ref.gapUs), "");
        // The writers sleep between their lines, so their CPU spread over the
        // doors' run time is what they would take at the doors' pace.
        double doorCores = s.doorCpuSeconds / s.doorWallSeconds, refCores = s.refCpuSeconds / s.doorWallSeconds;
        // CPU seconds over wall seconds give cores: 2 s of CPU in a 20 s run of 100 doors is 0.100
        // cores, or 0.100% of a core per door.
        benchRow("  CPU together over the doors' run, cores (per door)",
            benchFmt("%.3f", doorCores) + benchFmt(" (%.3f%%)", doorCores / s.doors * 100),
            benchFmt("%.3f", refCores) + benchFmt(" (%.3f%%)", refCores / s.doors * 100), "");
        benchRow("  CPU per door and game (writer: per 5 lines)",
            benchFmt("%.1f ms", s.doorCpuSeconds / s.doors * 1000),
            benchFmt("%.1f ms", s.refCpuSeconds / s.doors * 1000), "");
        bool whole = s.finished == s.doors && s.outOfStep == 0 && s.hung == 0 && s.lost == 0;
        std::string steps = std::to_string(s.finished) + " finished, " + std::to_string(s.lost) + " lost, " +
                            std::to_string(s.hung) + " hung, " + std::to_string(s.outOfStep) + " out of step";
        benchRow("  doors finished / lost / hung / out of step", steps, "",
            s.doors == 100 ? "none lost, hung or out of step: " + benchVerdict("100 doors whole", true, whole) : "");
        // Both tests are needed: the first finds missing or repeated names, the second finds
        // entries beyond those expected.
        bool saved = s.namesSaved == s.namesExpected && s.entries == s.namesExpected;
        benchRow("  RANKS.CLV: players saved (entries)",
            std::to_string(s.namesSaved) + " of " + std::to_string(s.namesExpected) + " (" +
                std::to_string(s.entries) + ")",
            "", "every player saved: " + benchVerdict(n + " doors saved", true, saved));
        for (const std::string& why : s.failures) printf("    note: %s\n", why.c_str());
        benchLoadRow("scale " + std::to_string(i));
    }
}
