// Scripted callers: each one plays a door (or a reference program) through
// its line as a person at a terminal would, answering each prompt a moment
// after it arrives, and timestamps every read of the line. One loop serves
// any number of callers at once; callers can be started a little apart, as
// callers arrive at a BBS.
//
// The number line is taken from the byte stream: after "Pull!", the cursor
// positioning (ESC [ row ; col f) and the blank line's CR LF, every printable
// byte up to the "*" is one character of the line. Each byte gets the time
// of the read that brought it.
//
// In exclusive mode the callers' lines never overlap: a caller presses the
// key that starts its round only when the line that follows will run while
// no other caller's line runs (a calendar of reserved spans). Doors that are
// not drawing a line sleep or wait for a key meanwhile, so each line is
// drawn as if its door were alone, while the rounds' long pauses overlap.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/host/doorHost.h"

// The lines a scripted caller plays a program through.
enum class BenchLine {
    localPty,        // the program's own screen, a pseudo-terminal (rangedoor /S)
    hostPty,         // the caller's pseudo-terminal on 0, 1 and 2, the controlling terminal
    socketSysop,     // the caller's socket on 0 and 1; the sysop's pseudo-terminal controls
    socketHeadless,  // the caller's socket on 0 and 1; no terminal
    socketTelnet,    // the caller's socket handed over on descriptor 5 (socket:5), telnet handling on;
                     // the sysop's pseudo-terminal on 0, 1 and 2 controls
};

const char* benchLineName(BenchLine line);

bool benchLineIsSocket(BenchLine line);

// How the host starts args (args[0] the program) in dir on the line; the
// standard error of a socket line goes to errorFile ("" for /dev/null). The
// host keeps no door end of the caller's pty, so that it reads the line's
// hang-up when the program ends.
HostDoorStart benchDoorStart(BenchLine line, const std::vector<std::string>& args, const std::string& dir,
                            const std::string& errorFile);

enum class CallerScript {
    none,         // nothing to do; the line is drained
    untilPrompt,  // until the first "any key to continue", then drain
    firstByte,    // until the first byte of the line
    game,         // a whole game, then the door's end
    reference,    // rounds of the reference writer, then hang up
};

struct CallerStep {
    std::string waitText;
    std::string key;
    bool roundPress = false;  // the key that starts a round's line
    bool finish = false;      // the script ends when waitText has come
};

// One number line as the caller received it.
struct CallerLineRecord {
    int round = 0;
    bool keyed = false;      // the caller stops it with a key
    bool complete = false;   // the "*" came
    int64_t leadUs = 0;      // the blank line before the first character
    int64_t keyUs = 0;       // the stopping key was sent (0: none)
    int64_t starUs = 0;
    int charsAfterKey = 0;   // characters that arrived after the key was sent
    int joined = 0;          // characters that came in the same read as the one before
    std::vector<int64_t> times;
    std::string text;
};

struct Caller {
    // Set up before the run.
    BenchLine line = BenchLine::socketHeadless;
    HostDoorStart start;            // how the host starts the program this caller plays
    CallerScript script = CallerScript::none;
    std::vector<CallerStep> steps;
    std::vector<bool> keyedRounds;  // per round: stop the line with a key
    int delayMs = 2;
    int64_t lineOffsetUs = 0;       // from the round's key to the line's first pause
    std::string lineText;           // the line the door draws at this level ("" to skip the check)
    std::string promptText = "any key to continue";  // untilPrompt's prompt
    int phaseGroup = 0;             // callers of one group share one even spread of key phases
    int64_t startAtUs = 0;          // filled in by the run

    // The run.
    HostDoor proc;
    bool started = false, startFailed = false;
    bool reached = false;    // untilPrompt: the prompt came; firstByte: the byte came
    bool scriptDone = false;
    bool lineEof = false;
    bool failed = false;
    std::string failure;
    std::string bytes;
    size_t searchFrom = 0, moreFrom = 0;
    size_t step = 0;
    int64_t firstByteUs = 0, lastActivityUs = 0;
    int64_t sendAtUs = -1;
    std::string sendKey;
    bool sendIsStep = false, sendIsRound = false;
    int64_t sentUs = 0;
    size_t bytesAtSend = 0;
    bool retryArmed = false;
    int retries = 0;
    int slot = -1;
    bool held = false;       // rounds together: the round's key waits for every caller's
    // Round and line.
    int round = 0;
    int target = 0;
    bool fromOne = true;
    int lineState = 0;  // 0 idle; 1 waiting for "Pull!"; 2-5 the lead; 6-8 in the line
    size_t parsePos = 0;
    bool roundKeyed = false;
    int keyAfterChar = 0;
    int64_t keyPhaseUs = 0, keyAtUs = -1;
    CallerLineRecord current;
    std::vector<CallerLineRecord> lines;
    size_t sysopBytes = 0;
    long peakKiB = 0;  // the highest VmHWM read at the script's prompts
    // The program's CPU (the kernel's run time of the process) from "Pull!"
    // to the "*", read as each arrives, summed over the lines.
    double pullCpuSeconds = -1;
    double lineCpuSeconds = 0;
    int linesTimed = 0;
    double firstPromptCpuSeconds = -1;  // its CPU when the script's first prompt came
    // With recordTrace, what came and what was sent, for a replay: each
    // read's moment and the end of its bytes in `bytes`, each key's moment.
    bool recordTrace = false;
    std::vector<std::pair<int64_t, size_t>> reads;
    std::vector<std::pair<int64_t, std::string>> keysSent;
};

struct CallerSlot {
    int64_t from = 0, to = 0;
};

struct CallerSet {
    std::vector<Caller> callers;
    bool exclusive = false;
    int maxActive = 1 << 30;
    int64_t staggerUs = 0;
    int64_t reactionUs = 30000;
    int64_t retryUs = 1500000;
    int64_t stallUs = 30000000;   // no byte and nothing due for this long: hung
    int64_t lineMarginUs = 40000; // calendar: room before and after each line
    int64_t linesFromUs = 0;      // calendar: no line before this (callers still being started)
    // Rounds together: a round's key goes to every caller at one moment, once
    // each caller still playing waits at its round's prompt, so that every
    // line is drawn at the same moment. The moments, in order.
    bool roundsTogether = false;
    bool heldChanged = false;  // a caller came to be held, or ended: look again
    std::vector<int64_t> releasesUs;
    std::mt19937 random{20261222};
    std::map<int, int> phaseCounts;  // keyed rounds so far, by phase group
    std::vector<CallerSlot> slots;
    int epfd = -1;
    int active = 0;
    size_t nextToStart = 0;
    int64_t lastStartUs = 0;
};

// A whole game from the door's intro to its farewell, rounds rounds at level.
std::vector<CallerStep> callerGameSteps(int level, int rounds);

// rounds rounds of the reference writer, then its next prompt.
std::vector<CallerStep> callerReferenceSteps(int rounds);

// The caller closes its end of the line.
void callerHangUp(CallerSet& set, Caller& c);

// What callerSetRun runs until.
enum class CallerUntil { time, allReached, allDone };

// Runs the callers until untilUs, or until each has reached its prompt or
// each has ended, whichever the rule asks. Starts callers as they are due.
void callerSetRun(CallerSet& set, int64_t untilUs, CallerUntil until);

// Ends whatever still runs and frees the set.
void callerSetClose(CallerSet& set);
