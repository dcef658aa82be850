// What a door costs and how true its timing is, alone and with many nodes:
// the real rangedoor started as a BBS host starts it, played by scripted
// callers on pseudo-terminals and socket pairs, each figure next to a minimal
// reference program measured on the same machine in the same run.
//
//   bench_door RANGEDOOR [PARTS]
//
// PARTS, a comma-separated choice of wait, start, pace, scale, worst, folder, watch and ends, runs
// only those (all of them by default); gate is the quick pass. While working on the benchmark:
// CLAYV_BENCH_QUICK=1 plays one short pace case, CLAYV_BENCH_DEBUG=1 tells
// on standard error where each caller stood at the end and which lines
// overlapped, CLAYV_BENCH_LINES=FILE appends each worst-hour line's
// character times to FILE.
//
// It prints one table and a line saying which goals hold, and exits with 1
// when one is missed.
//
//   bench_door RANGEDOOR gate
//
// is the quick pass run after the tests: waiting cost with the status line on
// and off and at the local line prompts, and the 2 ms line against its
// reference in the same run, with margins wide enough for a busy machine.
// It exits with 1 when a margin is crossed.
#include <signal.h>
#include <sys/prctl.h>

#include <filesystem>

#include "bench/benchDoorPlay.h"
#include "bench/benchEnds.h"
#include "bench/benchGate.h"
#include "bench/benchMemory.h"
#include "bench/benchReference.h"
#include "bench/benchTable.h"
#include "bench/benchWait.h"
#include "bench/benchWatch.h"
#include "bench/benchWorst.h"
#include "tests/host/doorHost.h"

int main(int argc, char** argv) {
    referenceModeIfAsked(argc, argv);
    if (argc < 2) {
        fprintf(stderr, "usage: %s RANGEDOOR [wait,start,pace,scale,worst,folder,watch,ends | gate]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    BenchSetup setup;
    std::error_code err;
    setup.program = std::filesystem::absolute(argv[1], err).string();
    setup.self = std::filesystem::canonical("/proc/self/exe", err).string();
    setup.ctledit = (std::filesystem::path(setup.program).parent_path() / "ctledit").string();
    if (access(setup.program.c_str(), X_OK) != 0) {
        fprintf(stderr, "bench_door: %s is not an executable rangedoor\n", setup.program.c_str());
        return 2;
    }

    if (argc == 3 && std::string(argv[2]) == "gate") return benchGate(setup);

    char date[64];
    time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %Z", localtime(&now));
    printf("rangedoor benchmark, %s, %ld cores, %s\n", date, sysconf(_SC_NPROCESSORS_ONLN), setup.program.c_str());
    printf("%-58s %-27s %-27s %s\n", "figure", "rangedoor", "reference", "goal");
    printf("%s\n", std::string(150, '-').c_str());
    fflush(stdout);
    int64_t began = hostNowUs();
    std::string parts = argc > 2 ? std::string(",") + argv[2] + "," : ",wait,start,pace,scale,worst,folder,watch,ends,";

    // The parts in the table's order, but start-up is measured before the
    // pace and printed after the memory rows, which take its reference's peak.
    if (benchPartChosen(parts, "wait")) benchWaitPart(setup);
    StartFiguresByLine starts;
    if (benchPartChosen(parts, "start")) benchStartMeasure(setup, starts);
    PaceResult pace[2];
    if (benchPartChosen(parts, "pace")) benchPacePart(setup, pace);
    ScaleResult scale[3];
    if (benchPartChosen(parts, "scale")) benchScalePart(setup, scale);
    if (benchPartChosen(parts, "worst")) benchWorstPart(setup);
    if (benchPartChosen(parts, "folder")) benchFolderPart(setup);
    if (benchPartChosen(parts, "pace") || benchPartChosen(parts, "scale")) benchMemoryPart(pace, starts, scale);
    if (benchPartChosen(parts, "start")) benchStartPrint(starts);

    // 8. Watching headless nodes.
    benchPartBegins("watch");
    if (benchPartChosen(parts, "watch")) benchWatchPart(setup.program, setup.self, benchVerdicts);
    benchPartEnds("watch");
    if (benchPartChosen(parts, "watch")) benchLoadRow("watch");

    // 9. Ends.
    benchPartBegins("ends");
    const char* before = getenv("CLAYV_BENCH_BEFORE");
    if (benchPartChosen(parts, "ends")) benchEndsPart(setup.program, before == nullptr ? "" : before, benchVerdicts);
    benchPartEnds("ends");
    if (benchPartChosen(parts, "ends")) benchLoadRow("ends");

    printf("\nTimes are those of the caller's reads on its end of the line (bytes of one read share its time).\n"
           "Keyed rounds send the key at a moment spread evenly over a pause; the other rounds run to the end.\n"
           "The whole run took %.0f s.\n",
           double(hostNowUs() - began) / 1e6);
    return benchPrintGoals();
}
