/*
 * Compares the CPU time and wake-ups of programs waiting at a prompt with those of a reference
 * blocked in poll, all in one shared window of ten seconds. measureWaiting starts every case and
 * its references together, brings them to their prompts, reads each process's counters before and
 * after the window and divides the differences by the time that passed. The callers, their case
 * numbers and the first readings sit in parallel lists, so an entry must be added to each in the
 * same order. benchWaitPart then prints one row per case.
 */
#include "bench/benchWait.h"

#include "bench/benchTable.h"
#include "bench/benchUtil.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

namespace {

const int waitSeconds = 10;

const std::vector<std::string> remoteIntro = {"any key to continue", "any key to continue", "any key to continue",
                                              "Hit any key"};
const std::vector<std::string> localIntro = {"continue", "continue", "continue", "Hit"};

// A share of a core: the median, its CPU time over the wait, and the max.
std::string waitShareText(const BenchSummary& s) {
    // The share is turned back into CPU time over the window: 0.0005 of a core for 10 s is 5000
    // us.
    return benchPct(s.median) + benchFmt(" (%.0f us), ", s.median * waitSeconds * 1e6) + benchPct(s.max);
}

}  // namespace

// A case's position here is also its index in the figures and its place in the printed table.
// Cases with an empty list of earlier prompts go straight to the prompt they wait at.
const std::vector<WaitCase> waitCases = {
    {"door, local (rangedoor /S on a pty), STATUS ON", BenchLine::localPty, true, WaitCase::door, localIntro, "-->"},
    {"door, remote, caller on a pty, STATUS ON", BenchLine::hostPty, true, WaitCase::door, remoteIntro,
     "-->"},
    {"door, remote, caller on a socket, sysop pty, STATUS ON", BenchLine::socketSysop, true, WaitCase::door,
     remoteIntro, "-->"},
    {"door, remote, caller on a socket, sysop pty, STATUS OFF", BenchLine::socketSysop, false, WaitCase::door,
     remoteIntro, "-->"},
    {"door, local /S, STATUS OFF", BenchLine::localPty, false, WaitCase::door, localIntro, "-->"},
    {"door, local /L at the first name's line", BenchLine::localPty, true, WaitCase::localName, {}, "first name:"},
    {"ctledit at its first key", BenchLine::localPty, true, WaitCase::ctledit, {}, "Press any key"},
};

void measureWaiting(const BenchSetup& setup, int repetitions, std::vector<WaitFigures>& out) {
    out.assign(waitCases.size(), WaitFigures());
    // Three repetitions of seven cases need 21 nodes. Both folders are made for the full number
    // because the node count runs on across them, so no two doors share a node whichever folder
    // they use.
    int nodes = repetitions * int(waitCases.size());
    std::string dirOn = makeFolder(nodes, nodes, true), dirOff = makeFolder(nodes, nodes, false);
    CallerSet set;
    set.staggerUs = 20000;
    std::vector<std::pair<size_t, bool>> who;  // case, reference
    int node = 1;
    for (int r = 0; r < repetitions; ++r)
        for (size_t k = 0; k < waitCases.size(); ++k) {
            const WaitCase& wc = waitCases[k];
            const std::string& dir = wc.statusOn ? dirOn : dirOff;
            Caller door;
            playsDoor(door, setup, wc.line, dir, node++);
            // The other programs reuse what playsDoor has set up and replace only the arguments,
            // so this must come after that call.
            if (wc.program == WaitCase::localName) door.start.args = {setup.program, "/L"};
            if (wc.program == WaitCase::ctledit) door.start.args = {setup.ctledit};
            door.script = CallerScript::untilPrompt;
            door.promptText = wc.prompt;
            if (!wc.before.empty()) {
                door.script = CallerScript::game;
                for (const std::string& prompt : wc.before) door.steps.push_back({prompt, " "});
                // The last step has no keys to send, so the program is left waiting at this prompt
                // for the measurement.
                door.steps.push_back({wc.prompt, "", false, true});
            }
            set.callers.push_back(door);
            who.push_back({k, false});
            Caller ref;
            playsReference(ref, setup, wc.line, {"--wait-poll"});
            ref.script = CallerScript::none;
            set.callers.push_back(ref);
            who.push_back({k, true});
        }
    // Up to 30 s for the prompts to appear. The short run after it keeps the last of the start-up
    // work out of the window.
    callerSetRun(set, hostNowUs() + 30000000, CallerUntil::allReached);
    callerSetRun(set, hostNowUs() + 300000, CallerUntil::time);  // settle into the waits
    std::vector<double> cpu0;
    std::vector<long> wakes0;
    for (Caller& c : set.callers) {
        cpu0.push_back(benchCpuSeconds(c.proc.pid));
        wakes0.push_back(benchWakeUps(c.proc.pid));
    }
    int64_t t0 = hostNowUs();
    callerSetRun(set, t0 + waitSeconds * 1000000LL, CallerUntil::time);
    int64_t t1 = hostNowUs();
    // The time that really passed is the divisor, not the nominal ten seconds, so a run that
    // returns late does not raise the shares.
    double seconds = double(t1 - t0) / 1e6;
    for (size_t i = 0; i < set.callers.size(); ++i) {
        Caller& c = set.callers[i];
        WaitFigures& f = out[who[i].first];
        // A program that failed, never got to its prompt or has ended gives no sample, only a
        // note. Its counters would not describe a wait, and a clock that can't be read gives NAN,
        // which would upset the sorting behind the medians.
        if (c.failed || !c.reached || c.proc.exited) {
            f.failures.push_back(c.failed ? c.failure : "did not reach the prompt");
            continue;
        }
        double share = (benchCpuSeconds(c.proc.pid) - cpu0[i]) / seconds;
        double wakes = double(benchWakeUps(c.proc.pid) - wakes0[i]) / seconds;
        (who[i].second ? f.ref : f.door).push_back(share);
        (who[i].second ? f.refWakes : f.doorWakes).push_back(wakes);
    }
    callerSetClose(set);
    // The folders go only after the set is closed, since the doors run in them until then.
    hostRemoveTree(dirOn);
    hostRemoveTree(dirOff);
}

void benchWaitPart(const BenchSetup& setup) {
    const int waitRepetitions = 3;
    std::vector<WaitFigures> waiting;
    benchPartBegins("wait");
    measureWaiting(setup, waitRepetitions, waiting);
    benchPartEnds("wait");
    benchHeading("1. Waiting 10 s at a prompt (the door: at the start level's line): CPU share of one core, median (CPU time in the 10 s), max of " +
            std::to_string(waitRepetitions) + "; wake-ups a second, max;\n"
            "reference: a child blocked in poll(-1) on the same line");
    for (size_t k = 0; k < waitCases.size(); ++k) {
        const WaitFigures& f = waiting[k];
        BenchSummary d = benchSummary(f.door), r = benchSummary(f.ref);
        BenchSummary dw = benchSummary(f.doorWakes), rw = benchSummary(f.refWakes);
        // One good repetition is enough to judge the goal, and the worst one decides: 0.001 of a
        // core is 10 ms of CPU in the 10 s.
        bool measured = d.n > 0;
        benchRow("  " + waitCases[k].name, waitShareText(d) + benchFmt("; %.1f/s", dw.max),
            waitShareText(r) + benchFmt("; %.1f/s", rw.max),
            "< 0.1%: " + benchVerdict("waiting, " + waitCases[k].name, measured, measured && d.max < 0.001));
        for (const std::string& why : f.failures) printf("    note: %s\n", why.c_str());
    }
    benchLoadRow("wait");
}
