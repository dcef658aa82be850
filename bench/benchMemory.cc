/*
 * Judges peak memory against 4 MiB (4096 KiB) for doors run alone and for 100 at once, from
 * samples other parts gathered, so it must run after them; 250 doors are shown without a verdict.
 */
#include "bench/benchMemory.h"

#include "bench/benchTable.h"
#include "bench/benchUtil.h"

void benchMemoryPart(const PaceResult pace[2], const StartFiguresByLine& starts, const ScaleResult scale[3]) {
    benchHeading("5. Peak resident memory (VmHWM, read at each prompt up to the farewell), median / max; reference: a\n"
        "minimal program exec'd on the line");
    // The pty and socket games form one sample, so a single large game on either fails the
    // verdict, which tests the maximum.
    std::vector<double> single = pace[0].gameRssKiB;
    single.insert(single.end(), pace[1].gameRssKiB.begin(), pace[1].gameRssKiB.end());
    std::vector<double> refRss;
    for (auto& [kind, f] : starts)
        for (long k : f.refRssKiB) refRss.push_back(double(k));
    BenchSummary s1 = benchSummary(single);
    benchRow("  one door through a game, alone (" + std::to_string(s1.n) + " games)", benchRssText(single),
        benchRssText(refRss),
        "< 4 MiB: " + benchVerdict("memory alone", s1.n > 0, s1.n > 0 && s1.max < 4096));
    BenchSummary s100 = benchSummary(scale[1].rssKiB);
    benchRow("  each of 100 doors at once", benchRssText(scale[1].rssKiB), "",
        "< 4 MiB: " + benchVerdict("memory of 100", s100.n > 0, s100.n > 0 && s100.max < 4096));
    benchRow("  each of 250 doors at once", benchRssText(scale[2].rssKiB), "", "");
}
