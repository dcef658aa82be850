// What a door costs and how true its timing is, alone and with many nodes:
// the real rangedoor started as a BBS host starts it, played by scripted
// callers on pseudo-terminals and socket pairs, each figure next to a minimal
// reference program measured on the same machine in the same run.
//
//   bench_door RANGEDOOR [PARTS]
//
// PARTS, a comma-separated choice of wait, start, pace, scale, worst, console and ends, runs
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

#include <map>
#include <set>

#include "bench/benchCaller.h"
#include "bench/benchUtil.h"
#include "bench/benchConsole.h"
#include "bench/benchEnds.h"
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

std::string makeFolder(int nodes, int distinctNames, bool statusOn = true) {
    std::string dir = hostTempDir("clayv-bench-");
    if (dir.empty()) return dir;
    std::vector<std::string> control = controlLines;
    if (!statusOn) std::replace(control.begin(), control.end(), std::string("STATUS ON"), std::string("STATUS OFF"));
    hostWriteFile(dir, "CLAYV.CTL", hostDosText(control));
    hostWriteFile(dir, "RANKS.CLV", "");
    for (int n = 1; n <= nodes; ++n)
        hostWriteFile(dir, "DORINFO" + std::to_string(n) + ".DEF",
                       dorinfo("Caller", lastNameOf((n - 1) % distinctNames)));
    return dir;
}

struct Setup {
    std::string program;
    std::string ctledit;  // beside the program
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

// A wait to measure: a program at a prompt on a line. The door's waits are
// measured at the start level's line ("-->"), its wait for a key with the
// status line running (the "any key" prompts sleep to the idle limit).
struct WaitCase {
    std::string name;
    BenchLine line;
    bool statusOn;        // STATUS ON in the control file
    enum Program { door, localName, ctledit } program;
    // The prompts answered with a space first, and the prompt of the wait
    // (the local screen puts cursor moves between words).
    std::vector<std::string> before;
    std::string prompt;
};

const std::vector<std::string> remoteIntro = {"any key to continue", "any key to continue", "any key to continue",
                                              "Hit any key"};
const std::vector<std::string> localIntro = {"continue", "continue", "continue", "Hit"};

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

struct WaitFigures {
    std::vector<double> door, ref;            // share of one core, one per repetition
    std::vector<double> doorWakes, refWakes;  // wake-ups a second, one per repetition
    std::vector<std::string> failures;
};

void measureWaiting(const Setup& setup, int repetitions, std::vector<WaitFigures>& out) {
    out.assign(waitCases.size(), WaitFigures());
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
            if (wc.program == WaitCase::localName) door.start.args = {setup.program, "/L"};
            if (wc.program == WaitCase::ctledit) door.start.args = {setup.ctledit};
            door.script = CallerScript::untilPrompt;
            door.promptText = wc.prompt;
            if (!wc.before.empty()) {
                door.script = CallerScript::game;
                for (const std::string& prompt : wc.before) door.steps.push_back({prompt, " "});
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
    double seconds = double(t1 - t0) / 1e6;
    for (size_t i = 0; i < set.callers.size(); ++i) {
        Caller& c = set.callers[i];
        WaitFigures& f = out[who[i].first];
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
    hostRemoveTree(dirOn);
    hostRemoveTree(dirOff);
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
    // lateUs: each character's time less the blank line's and its own
    // multiple of the delay, i.e. how late it came against an even grid.
    std::vector<double> spanUs, totalUs, gapUs, keyUs, lateUs;
    int lines = 0, keyed = 0, joined = 0, wrongText = 0, maxAfterKey = 0, incomplete = 0;
};

void addLine(LineFigures& f, const CallerLineRecord& r, const std::string& expected, int delayMs) {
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
    for (size_t i = 0; i < r.times.size(); ++i)
        f.lateUs.push_back(double(r.times[i] - r.leadUs) - double(i + 1) * delayMs * 1000.0);
}

struct PaceResult {
    std::map<int, LineFigures> door, ref;  // by delay
    std::vector<double> gameRssKiB;
    std::vector<std::string> failures;
    int games = 0, gamesDone = 0;
    int overlaps = 0;  // pairs of lines that ran at the same time
    double seconds = 0;
};

void measurePace(const Setup& setup, BenchLine kind, const std::vector<PaceCase>& cases, int64_t limitUs,
                 PaceResult& out) {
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
    callerSetRun(set, t0 + limitUs, CallerUntil::allDone);
    callerSetClose(set);
    out.seconds = double(hostNowUs() - t0) / 1e6;
    for (size_t i = 0; i < set.callers.size(); ++i) {
        const Caller& c = set.callers[i];
        LineFigures& f = (isRef[i] ? out.ref : out.door)[delayOf[i]];
        for (const CallerLineRecord& r : c.lines) addLine(f, r, c.lineText, delayOf[i]);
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
                addLine(out.door, r, c.lineText, 2);
                addLine(mine, r, c.lineText, 2);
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
        for (const CallerLineRecord& r : c.lines) addLine(out.ref, r, c.lineText, 2);
        if (c.proc.cpuSeconds >= 0) out.refCpuSeconds += c.proc.cpuSeconds;
    }
}

// ---------------------------------------------------------------------------
// 7. The worst hour: every node's line at the same moment.

// How many characters came at least lateUs after their place on the even grid.
int wholeCharactersLate(const LineFigures& f, double lateUs) {
    return int(std::count_if(f.lateUs.begin(), f.lateUs.end(), [&](double late) { return late >= lateUs; }));
}

struct WorstResult {
    int players = 0;
    LineFigures lines;
    int finished = 0, failed = 0;
    double cpuSeconds = 0, wallSeconds = 0;
    size_t rounds = 0;  // moments at which every key went out
    std::vector<std::string> failures;
};

// count doors on one folder and as many reference writers, all in one run
// and taking turns at starting, each round's key sent to every one of them
// at one moment, so that all the lines are drawn at once, five rounds each.
// Doors and writers meet the same machine at the same moments.
void measureWorst(const Setup& setup, int count, WorstResult& doors, WorstResult& writers) {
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
            } else {
                playsDoor(c, setup, BenchLine::socketHeadless, dir, n);
                c.script = CallerScript::game;
                c.steps = callerGameSteps(level, 5);
                c.lineText = lineOfLevel(level);
            }
            c.delayMs = 2;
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
        if (c.proc.cpuSeconds >= 0) out.cpuSeconds += c.proc.cpuSeconds;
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
    std::string errors;
    for (int n = 1; n <= count; ++n)
        errors += hostWithoutDoorLogLines(readIfThere(dir, "stderr-" + std::to_string(n) + ".txt"));
    if (!errors.empty()) doors.failures.push_back("door stderr: " + errors.substr(0, 200));
    hostRemoveTree(dir);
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

// ---------------------------------------------------------------------------
// The gate.

struct GateLine {
    std::string figure, door, ref, margin;
    bool holds;
};

// The quick pass: 0 when every margin holds, 1 when one is crossed.
int runGate(const Setup& setup) {
    // Waiting: a blocked wait takes microseconds and wakes about once a
    // second for the status line; a 1 ms poll loop takes some 3% of a core
    // and wakes 1000 times a second, a spin a whole core.
    const double gateShare = 0.01, gateWakes = 20;
    // The line: the door's 2 ms line against the reference writer's in the
    // same run. Relative pauses drift 5 to 12% over the line; each character
    // 300 us late moves the grid by as much.
    const double gateSpan = 0.01, gateLateUs = 150;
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
        lines.push_back({"waiting 10 s: " + waitCases[k].name, pct(d.max) + benchFmt(", %.1f wake-ups/s", dw.max),
                         pct(r.max) + benchFmt(", %.1f/s", rw.max),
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
                         ms(dm), ms(rm), benchFmt("within %.0f%% of the reference", gateSpan * 100) +
                             benchFmt(" (%+.2f%%)", (dm - rm) / rm * 100),
                         measured && std::fabs(dm - rm) <= gateSpan * rm});
        double dl = benchPercentile(d.lateUs, 0.5), rl = benchPercentile(r.lateUs, 0.5);
        lines.push_back({"2 ms line on a " + kindName + ", each character's lateness, median",
                         benchFmt("%.0f us", dl), benchFmt("%.0f us", rl),
                         benchFmt("under the reference's + %.0f us", gateLateUs) + benchFmt(" (%+.0f us)", dl - rl),
                         measured && dl - rl < gateLateUs});
        for (const std::string& why : pace.failures) lines.back().figure += " (" + why + ")";
    }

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
        fprintf(stderr, "usage: %s RANGEDOOR [wait,start,pace,scale,worst,console,ends | gate]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Setup setup;
    std::error_code err;
    setup.program = std::filesystem::absolute(argv[1], err).string();
    setup.self = std::filesystem::canonical("/proc/self/exe", err).string();
    setup.ctledit = (std::filesystem::path(setup.program).parent_path() / "ctledit").string();
    if (access(setup.program.c_str(), X_OK) != 0) {
        fprintf(stderr, "bench_door: %s is not an executable rangedoor\n", setup.program.c_str());
        return 2;
    }

    if (argc == 3 && std::string(argv[2]) == "gate") return runGate(setup);

    char date[64];
    time_t now = time(nullptr);
    strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S %Z", localtime(&now));
    printf("rangedoor benchmark, %s, %ld cores, %s\n", date, sysconf(_SC_NPROCESSORS_ONLN), setup.program.c_str());
    printf("%-58s %-27s %-27s %s\n", "figure", "rangedoor", "reference", "goal");
    printf("%s\n", std::string(150, '-').c_str());
    fflush(stdout);
    int64_t began = hostNowUs();
    std::string parts = argc > 2 ? std::string(",") + argv[2] + "," : ",wait,start,pace,scale,worst,console,ends,";

    // 1. Waiting.
    const int waitRepetitions = 3;
    std::vector<WaitFigures> waiting;
    partBegins("wait");
    if (partChosen(parts, "wait")) measureWaiting(setup, waitRepetitions, waiting);
    partEnds("wait");
    if (partChosen(parts, "wait")) heading("1. Waiting 10 s at a prompt (the door: at the start level's line): CPU share of one core, median (CPU time in the 10 s), max of " +
            std::to_string(waitRepetitions) + "; wake-ups a second, max;\n"
            "reference: a child blocked in poll(-1) on the same line");
    for (size_t k = 0; k < waitCases.size() && partChosen(parts, "wait"); ++k) {
        const WaitFigures& f = waiting[k];
        BenchSummary d = benchSummary(f.door), r = benchSummary(f.ref);
        BenchSummary dw = benchSummary(f.doorWakes), rw = benchSummary(f.refWakes);
        bool measured = d.n > 0;
        row("  " + waitCases[k].name, waitShareText(d) + benchFmt("; %.1f/s", dw.max),
            waitShareText(r) + benchFmt("; %.1f/s", rw.max),
            "< 0.1%: " + verdict("waiting, " + waitCases[k].name, measured, measured && d.max < 0.001));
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
        measurePace(setup, paceKinds[k], cases, getenv("CLAYV_BENCH_QUICK") ? 40000000LL : 300000000LL, pace[k]);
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
        measurePace(setup, BenchLine::socketTelnet, telnetCases, getenv("CLAYV_BENCH_QUICK") ? 40000000LL : 300000000LL,
                    paceTelnet);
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

    // 7. The worst hour.
    WorstResult worst[2][2];  // [100, 250][door, writers]
    const int worstCounts[2] = {100, 250};
    for (int i = 0; i < 2 && partChosen(parts, "worst"); ++i) {
        partBegins("worst " + std::to_string(i));
        measureWorst(setup, worstCounts[i], worst[i][0], worst[i][1]);
        partEnds("worst " + std::to_string(i));
    }
    if (partChosen(parts, "worst"))
        heading("7. The worst hour: 100 and 250 doors on one folder (socket pairs, no sysop terminal), 2 ms, every\n"
                "round's key sent to all at one moment so that every line is drawn at once; reference: as many\n"
                "minimal deadline writers in the same run, their keys sent at the same moments");
    for (int i = 0; i < 2 && partChosen(parts, "worst"); ++i) {
        const WorstResult& d = worst[i][0];
        const WorstResult& r = worst[i][1];
        std::string n = std::to_string(d.players);
        row(n + " at once: lines measured (moments all keys went)",
            std::to_string(d.lines.lines) + " (" + std::to_string(d.rounds) + ")",
            std::to_string(r.lines.lines) + " (" + std::to_string(r.rounds) + ")", "");
        BenchSummary dt = benchSummary(d.lines.totalUs), rt = benchSummary(r.lines.totalUs);
        BenchSummary dl = benchSummary(d.lines.lateUs), rl = benchSummary(r.lines.lateUs);
        bool measured = dt.n > 0;
        row("  blank line to last byte, median (79 x 2 = 158 ms)", spanText(d.lines.totalUs, 158000),
            spanText(r.lines.totalUs, 158000),
            "within 1% of 158 ms: " + verdict(n + " at once median", measured,
                                               measured && std::fabs(dt.median - 158000) <= 1580));
        row("  blank line to last byte, p99 / max", ms(dt.p99) + " / " + ms(dt.max), ms(rt.p99) + " / " + ms(rt.max),
            "p99 within 5 ms: " + verdict(n + " at once p99", measured, measured && dt.p99 <= 163000));
        row("  gap between bytes, median / p99 / max", gapText(d.lines.gapUs), gapText(r.lines.gapUs), "");
        row("  lateness against the even grid, median / p99 / max",
            benchFmt("%.0f", dl.median) + " / " + benchFmt("%.0f", dl.p99) + " / " + benchFmt("%.0f us", dl.max),
            benchFmt("%.0f", rl.median) + " / " + benchFmt("%.0f", rl.p99) + " / " + benchFmt("%.0f us", rl.max),
            "");
        // A character a whole pause late is one the machine did not run its
        // program for in time, or one the program lost: the writers beside
        // the doors tell the two apart.
        int doorLate = wholeCharactersLate(d.lines, 2000), refLate = wholeCharactersLate(r.lines, 2000);
        bool lateHolds = dl.n > 0 && doorLate == 0;
        row("  characters a whole character (2 ms) late, of all",
            std::to_string(doorLate) + " of " + std::to_string(dl.n),
            std::to_string(refLate) + " of " + std::to_string(rl.n),
            "none: " + verdict(n + " at once lateness", dl.n > 0, lateHolds) +
                (!lateHolds && refLate > 0 ? " (the writers too: the machine)" : ""));
        double dCores = d.cpuSeconds / d.wallSeconds, rCores = r.cpuSeconds / r.wallSeconds;
        row("  CPU over the run, cores (per player); per line",
            benchFmt("%.3f", dCores) + benchFmt(" (%.3f%%); ", dCores / d.players * 100) +
                benchFmt("%.2f ms", d.cpuSeconds * 1000 / std::max(1, d.lines.lines + d.lines.keyed)),
            benchFmt("%.3f", rCores) + benchFmt(" (%.3f%%); ", rCores / r.players * 100) +
                benchFmt("%.2f ms", r.cpuSeconds * 1000 / std::max(1, r.lines.lines + r.lines.keyed)),
            "");
        row("  finished / failed", std::to_string(d.finished) + " / " + std::to_string(d.failed),
            std::to_string(r.finished) + " / " + std::to_string(r.failed),
            "all finish: " + verdict(n + " at once finished", true, d.failed == 0 && d.finished == d.players));
        for (const std::string& why : d.failures) printf("    note: %s\n", why.c_str());
        for (const std::string& why : r.failures) printf("    note (reference): %s\n", why.c_str());
        loadRow("worst " + std::to_string(i));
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

    // 8. The sysop's console.
    partBegins("console");
    if (partChosen(parts, "console")) benchConsolePart(setup.program, setup.self, verdicts);
    partEnds("console");
    if (partChosen(parts, "console")) loadRow("console");

    // 9. Ends.
    partBegins("ends");
    const char* before = getenv("CLAYV_BENCH_BEFORE");
    if (partChosen(parts, "ends")) benchEndsPart(setup.program, before == nullptr ? "" : before, verdicts);
    partEnds("ends");
    if (partChosen(parts, "ends")) loadRow("ends");

    printf("\nTimes are those of the caller's reads on its end of the line (bytes of one read share its time).\n"
           "Keyed rounds send the key at a moment spread evenly over a pause; the other rounds run to the end.\n"
           "The whole run took %.0f s.\n",
           double(hostNowUs() - began) / 1e6);
    printf("\ngoals: ");
    bool missed = false;
    for (size_t i = 0; i < verdicts.size(); ++i) {
        printf("%s%s", i ? "; " : "", verdicts[i].c_str());
        missed = missed || verdicts[i].find("MISSED") != std::string::npos;
    }
    printf("\n");
    return missed ? 1 : 0;
}
