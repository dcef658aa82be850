/*
 * Times launches from exec to the first byte the caller receives, on a pty and on a socket, for
 * the door and for a small reference program. benchStartMeasure runs the launches one after
 * another and files the samples under their kind of line; benchStartPrint later turns them into
 * rows with a verdict. Measuring has to come first: printing looks the kinds up with at(), which
 * throws for a missing one, and the load row uses the times taken around the measuring.
 */
#include "bench/benchStart.h"

#include "bench/benchTable.h"
#include "bench/benchUtil.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

namespace {

const int summarySleepMs = 1000;  // the caller summary's second at a remote start

void measureStartUp(const BenchSetup& setup, int repetitions, std::map<BenchLine, StartFigures>& out) {
    const BenchLine kinds[] = {BenchLine::hostPty, BenchLine::socketSysop};
    std::string dir = makeFolder(1, 1);
    for (int r = 0; r < repetitions; ++r)
        for (BenchLine kind : kinds)
            for (bool reference : {false, true}) {
                // A set of one caller for each launch, closed before the next begins, so that
                // launches do not compete with each other for the CPU.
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
                // Only the door sleeps, so only its sample is reduced: a first byte 1004000 us
                // after exec counts as 4000 us, or 4 ms.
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

}  // namespace

void benchStartMeasure(const BenchSetup& setup, StartFiguresByLine& starts) {
    const int startRepetitions = 10;
    benchPartBegins("start");
    measureStartUp(setup, startRepetitions, starts);
    benchPartEnds("start");
}

void benchStartPrint(const StartFiguresByLine& starts) {
    benchHeading("6. Start-up: exec to the caller's first byte, less the summary's 1000 ms sleep, median / p99 (n); "
            "reference: a minimal program exec'd that writes a byte");
    for (BenchLine kind : {BenchLine::hostPty, BenchLine::socketSysop}) {
        const StartFigures& f = starts.at(kind);
        BenchSummary d = benchSummary(f.doorUs), r = benchSummary(f.refUs);
        bool measured = d.n > 0;
        benchRow(std::string("  remote, ") + benchLineName(kind),
            benchMs(d.median) + " / " + benchMs(d.p99) + " (" + std::to_string(d.n) + ")",
            benchMs(r.median) + " / " + benchMs(r.p99) + " (" + std::to_string(r.n) + ")",
            "< 20 ms: " + benchVerdict(std::string("start-up ") + benchLineName(kind), measured,
                                       measured && d.median < 20000));
        for (const std::string& why : f.failures) printf("    note: %s\n", why.c_str());
    }
    benchLoadRow("start");
}
