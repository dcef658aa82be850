#include "bench/benchGate.h"

#include <cmath>

#include "bench/benchPace.h"
#include "bench/benchTable.h"
#include "bench/benchUtil.h"
#include "bench/benchWait.h"
#include "bench/benchWorst.h"
#include "tests/host/doorHost.h"

namespace {

// The texts are formatted when the row is made, while holds is decided from the unrounded figures.
// Rows are filled by position, so a new field changes every push_back below.
struct GateLine {
    std::string figure, door, ref, margin;
    bool holds;
};

}  // namespace

int benchGate(const BenchSetup& setup) {
    // Waiting: a blocked wait takes microseconds and wakes about once a
    // second for the status line; a 1 ms poll loop takes some 3% of a core
    // and wakes 1000 times a second, a spin a whole core.
    const double gateShare = 0.01, gateWakes = 20;
    // The line: the door's 2 ms line against the reference writer's in the
    // same run. Relative pauses drift 5 to 12% over the line; each character
    // 300 us late moves the grid by as much.
    const double gateSpan = 0.01, gateLateUs = 150;
    // The folder: a game's CPU outside its number lines with 250 nodes'
    // files against 10 nodes', medians of 30 games each (three runs of ten
    // one after the other). A listing of the folder for each name a game
    // looks up costs 41% more there (16% of a whole game); the door as it
    // is measured -3 to +18%. The lines are left out: their CPU follows the
    // machine's moment (one door's may cost half as much again as another's
    // of the same run), and a whole game's ratio read +8.9% once unchanged.
    const double gateGrowth = 0.25;
    int64_t began = hostNowUs();
    printf("rangedoor gate, %ld cores, %s\n", sysconf(_SC_NPROCESSORS_ONLN), setup.program.c_str());
    fflush(stdout);
    std::vector<GateLine> lines;
    BenchMachineTimes before = benchMachineTimes();

    std::vector<WaitFigures> waiting;
    measureWaiting(setup, 2, waiting);
    for (size_t k = 0; k < waitCases.size(); ++k) {
        const WaitFigures& f = waiting[k];
        BenchSummary d = benchSummary(f.door), r = benchSummary(f.ref);
        BenchSummary dw = benchSummary(f.doorWakes), rw = benchSummary(f.refWakes);
        bool holds = d.n == 2 && d.max < gateShare && dw.max < gateWakes;
        lines.push_back({"waiting 10 s: " + waitCases[k].name, benchPct(d.max) + benchFmt(", %.1f wake-ups/s", dw.max),
                         benchPct(r.max) + benchFmt(", %.1f/s", rw.max),
                         benchFmt("< %.0f%% of a core, ", gateShare * 100) + benchFmt("< %.0f/s", gateWakes), holds});
        for (const std::string& why : f.failures) lines.back().figure += " (" + why + ")";
    }

    const std::vector<PaceCase> gateCases = {{21, 2, 2, 0, 6, 0}};
    const BenchLine kinds[2] = {BenchLine::hostPty, BenchLine::socketSysop};
    for (BenchLine kind : kinds) {
        PaceResult pace;
        measurePace(setup, kind, gateCases, 60000000LL, pace);
        const LineFigures& d = pace.door[2];
        const LineFigures& r = pace.ref[2];
        double dm = benchPercentile(d.spanUs, 0.5), rm = benchPercentile(r.spanUs, 0.5);
        bool measured = !std::isnan(dm) && !std::isnan(rm) && d.lines >= 5;
        std::string kindName = kind == BenchLine::hostPty ? "pty" : "socket";
        lines.push_back({"2 ms line on a " + kindName + ", first to last byte, median (" +
                             std::to_string(d.lines) + " / " + std::to_string(r.lines) + " lines)",
                         benchMs(dm), benchMs(rm), benchFmt("within %.0f%% of the reference", gateSpan * 100) +
                             benchFmt(" (%+.2f%%)", (dm - rm) / rm * 100),
                         measured && std::fabs(dm - rm) <= gateSpan * rm});
        double dl = benchPercentile(d.lateUs, 0.5), rl = benchPercentile(r.lateUs, 0.5);
        lines.push_back({"2 ms line on a " + kindName + ", each character's lateness, median",
                         benchFmt("%.0f us", dl), benchFmt("%.0f us", rl),
                         benchFmt("under the reference's + %.0f us", gateLateUs) + benchFmt(" (%+.0f us)", dl - rl),
                         measured && dl - rl < gateLateUs});
        for (const std::string& why : pace.failures) lines.back().figure += " (" + why + ")";
    }

    std::vector<FolderGrowth> growth;
    measureFolderGrowth(setup, folderGrowthGames, folderGrowthRuns, growth);
    const FolderGrowth& few = growth.front();
    const FolderGrowth& many = growth.back();
    bool grown = !std::isnan(few.restPerGameMs) && !std::isnan(many.restPerGameMs) && few.restPerGameMs > 0 &&
                 few.failed == 0 && many.failed == 0;
    double growthRatio = grown ? many.restPerGameMs / few.restPerGameMs : NAN;
    lines.push_back({"a game's CPU outside its lines, median of " + std::to_string(many.finished) + ", " +
                         std::to_string(many.nodes) + " nodes' files against " + std::to_string(few.nodes) + "'s",
                     benchFmt("%.2f ms", many.restPerGameMs), benchFmt("%.2f ms", few.restPerGameMs),
                     benchFmt("within %.0f%%", gateGrowth * 100) + benchFmt(" (%+.1f%%)", (growthRatio - 1) * 100),
                     grown && growthRatio <= 1 + gateGrowth});
    for (const FolderGrowth& g : growth)
        for (const std::string& why : g.failures) lines.back().figure += " (" + why + ")";

    BenchMachineTimes after = benchMachineTimes();
    double wall = double(hostNowUs() - began) / 1e6;
    int missed = 0;
    printf("%-72s %-26s %-18s %s\n", "gate", "rangedoor", "reference", "margin");
    for (const GateLine& l : lines) {
        printf("%-72s %-26s %-18s %s: %s\n", l.figure.c_str(), l.door.c_str(), l.ref.c_str(), l.margin.c_str(),
               l.holds ? "holds" : "MISSED");
        if (!l.holds) ++missed;
    }
    printf("machine meanwhile: %.2f of %ld cores busy; %.0f s\n", (after.busy - before.busy) / wall,
           sysconf(_SC_NPROCESSORS_ONLN), wall);
    printf("gate: %s\n", missed ? (std::to_string(missed) + " MISSED").c_str() : "every margin holds");
    return missed ? 1 : 0;
}
