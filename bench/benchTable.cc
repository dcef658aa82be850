/*
 * Formats and prints the benchmark's rows, and keeps two things between calls: the list of
 * verdicts and the machine's CPU times around each part. Every benchVerdict call appends to the
 * list, which benchPrintGoals finally prints and reduces to 0 or 1. A load row is a difference of
 * two readings, so a part's begin and end must both have run before it.
 */
#include "bench/benchTable.h"

#include <map>

#include "tests/host/doorHost.h"

std::vector<std::string> benchVerdicts;

void benchRow(const std::string& figure, const std::string& door, const std::string& ref, const std::string& goal) {
    printf("%-58s %-27s %-27s %s\n", figure.c_str(), door.c_str(), ref.c_str(), goal.c_str());
    fflush(stdout);
}

void benchHeading(const std::string& text) {
    printf("\n%s\n", text.c_str());
    fflush(stdout);
}

std::string benchVerdict(const std::string& what, bool measured, bool holds) {
    std::string v = !measured ? "not measured" : holds ? "holds" : "MISSED";
    benchVerdicts.push_back(what + " " + v);
    return v;
}

std::string benchMs(double us, int decimals) {
    char f[16];
    // The format is itself built first: 3 decimals give "%.3f ms", with which 1500 us becomes
    // "1.500 ms".
    snprintf(f, sizeof f, "%%.%df ms", decimals);
    return benchFmt(f, us / 1000.0);
}

std::string benchPct(double share) { return benchFmt("%.4f%%", share * 100); }

std::string benchSpanText(const std::vector<double>& us, double idealUs) {
    if (us.empty()) return "-";
    double m = benchPercentile(us, 0.5);
    // The sign is always shown: a median of 156400 us against an ideal of 156000 gives "156.400 ms
    // (+0.400)".
    return benchMs(m) + benchFmt(" (%+.3f)", (m - idealUs) / 1000.0);
}

std::string benchGapText(const std::vector<double>& us) {
    BenchSummary s = benchSummary(us);
    return benchFmt("%.0f", s.median) + " / " + benchFmt("%.0f", s.p99) + " / " + benchFmt("%.0f us", s.max);
}


std::string benchRssText(std::vector<double> kib) {
    if (kib.empty()) return "-";
    BenchSummary s = benchSummary(kib);
    return benchFmt("%.2f", s.median / 1024) + " / " + benchFmt("%.2f MiB", s.max / 1024);
}

namespace {

// How busy the machine was in each part, and what the host took from it:
// a busy machine shows in every figure, the references' too.
struct PartLoad {
    BenchMachineTimes before, after;
    int64_t fromUs = 0, toUs = 0;
};

std::map<std::string, PartLoad> partLoads;

}  // namespace

void benchPartBegins(const std::string& part) {
    partLoads[part].before = benchMachineTimes();
    partLoads[part].fromUs = hostNowUs();
}

void benchPartEnds(const std::string& part) {
    partLoads[part].after = benchMachineTimes();
    partLoads[part].toUs = hostNowUs();
}

void benchLoadRow(const std::string& part) {
    const PartLoad& l = partLoads[part];
    double wall = double(l.toUs - l.fromUs) / 1e6;
    double cores = double(sysconf(_SC_NPROCESSORS_ONLN));
    benchRow("  machine meanwhile: busy cores (all programs); steal",
        benchFmt("%.2f of ", (l.after.busy - l.before.busy) / wall) + benchFmt("%.0f; ", cores) +
            benchFmt("%.2f%%", (l.after.steal - l.before.steal) / (wall * cores) * 100) + benchFmt(" (%.0f s)", wall),
        "", "");
}

bool benchPartChosen(const std::string& parts, const char* part) {
    // The commas make only whole names match: "wait" is found in ",start,wait," but not in
    // ",waiting,".
    return parts.find(std::string(",") + part + ",") != std::string::npos;
}

int benchPrintGoals() {
    printf("\ngoals: ");
    bool missed = false;
    for (size_t i = 0; i < benchVerdicts.size(); ++i) {
        printf("%s%s", i ? "; " : "", benchVerdicts[i].c_str());
        missed = missed || benchVerdicts[i].find("MISSED") != std::string::npos;
    }
    printf("\n");
    return missed ? 1 : 0;
}
