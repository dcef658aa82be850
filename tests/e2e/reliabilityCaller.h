// The caller's part in the reliability tests: a door started for a remote
// caller as a host would (the caller's line on the door's standard input and
// output, a pseudo-terminal or a socket; the sysop on the door's controlling
// terminal, or none), played by reacting to the prompts it sends, and what a
// host or a caller can do to the line: hang up, send signals (the flood is
// the harness's, hostFlood.h).
// Every door is driven by one thread; doors of several threads may run at
// once (the harness forks one at a time).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"
#include "tests/host/hostFlood.h"

// What happens to the door at a moment chosen by the test, done while the
// host pumps the door's output.
enum class HostAction { none, closeLine, sendSignal };

enum class CallerLineKind { pty, socket };

struct DoorOptions {
    std::string parameter = "1";          // the first command-line parameter
    CallerLineKind line = CallerLineKind::pty;
    bool sysopTerminal = true;            // else headless
    std::vector<std::string> env;         // extra "NAME=value" entries
    // A command the door is started through, as setpriv to run it as
    // another user; empty: the door itself.
    std::vector<std::string> runAs;
};

struct DoorRun {
    HostDoor proc;            // proc.caller.bytes: every byte the door sent to the caller
    // The action due at actionAtUs, and when it was done (0 before).
    HostAction action = HostAction::none;
    int actionSignal = 0;
    int64_t actionAtUs = 0;
    int64_t actionDoneUs = 0;
    size_t callerSeenAtAction = 0;   // how much of the caller's output had come by then
};

// Starts rangedoor in dir, its standard error in the host's log. False when
// it could not start.
bool runStart(DoorRun& run, const std::string& dir, const DoorOptions& options);
// Reads the door's output for ms milliseconds, notices its end, and does the
// action once it is due.
void runPump(DoorRun& run, int ms);
// Sends bytes as the caller; false when the line is gone.
bool runSend(DoorRun& run, const std::string& bytes);
// Waits until the caller's output from position `from` holds text; the
// position after it, or npos after timeoutMs or the door's end.
size_t runWaitText(DoorRun& run, const std::string& text, size_t from, int timeoutMs);
// Waits for the door's end: its exit code, 128 + signal when killed, -1
// after timeoutMs (the door is then killed).
int runWaitExit(DoorRun& run, int timeoutMs);

// After the end: the caller's pseudo-terminal has the modes it had before
// the door started (false for a socket line or a line the host closed), and
// the sysop's terminal has its modes back with colours reset and the cursor
// shown.
bool runCallerModesRestored(DoorRun& run);
bool runSysopRestored(DoorRun& run);

// How the host plays the caller's part.
struct PlayPlan {
    std::string startLevel = "30";     // typed at the start-level question
    char playAgain = 'n';              // typed at "Play again"
    // Levels of each game in which the caller aims at the target; in the
    // others no key stops the line, so the first of them ends the game.
    int aimedLevels = 0;
    // Stop before the key that ends the rankings screen shown after a game,
    // the key after which the door saves RANKS.CLV.
    bool stopBeforeSave = false;
    // Stop before answering the prompt with this number (from 0); -1 for none.
    int stopAtPrompt = -1;
};

// Where the host stands in a game: the output up to `answered` has been
// answered. Carried from one playOn to the next.
struct PlayState {
    size_t answered = 0;
    std::string lastKeys;              // what was typed to it
    int64_t lastAnswerUs = 0;
    size_t lastOutputSize = 0;
    int64_t lastOutputUs = 0;
    int promptsAnswered = 0;
    int games = 0;                     // games that reached their final score
    std::vector<std::string> finalScores;   // "Your final score is: N", N of each game
    std::vector<std::string> titles;        // "Your title: T", T of each game
};

// Answers the door's prompts by the plan until the door ends, the plan's stop
// point comes, or timeoutMs pass. True at the door's end or the stop point.
bool playOn(DoorRun& run, PlayState& state, const PlayPlan& plan, int timeoutMs);
// True when the caller's output up to `size` ends with a prompt: the door was
// waiting for the caller's key then.
bool endsAtPrompt(const std::string& caller, size_t size);
// Answers the stop point's prompt (the key after which the door saves).
void pressSaveKey(DoorRun& run, PlayState& state);

// The door's folder.
struct RankLine {
    int32_t score;
    std::string name;
    std::string title;
};
// CLAYV.CTL for RBBS and DORINFOn.DEF for a remote caller at 19200 bps with
// ANSI graphics and an hour to play.
void writeControlFile(const std::string& dir);
void writeDorinfo(const std::string& dir, const std::string& node, const std::string& first,
                      const std::string& last);
std::string rankFileText(const std::vector<RankLine>& entries);
// Parses RANKS.CLV as the door writes it: whole when every entry has its
// three CR LF lines and a decimal score, and nothing else follows.
bool rankFileParse(const std::string& text, std::vector<RankLine>& entries);
// Temporary files of saves (".RANKS.CLV.<pid>.tmp" and the like) in dir.
std::vector<std::string> saveTempFiles(const std::string& dir);

// The count of repetitions: the environment variable's value when set (the
// long runs set it), else fast.
int reliabilityCount(const char* variable, int fast);

// Runs work(0) to work(count - 1), at most atOnce of them at a time, each on
// a thread of its own.
void runConcurrently(int count, int atOnce, const std::function<void(int)>& work);
// A seed for the random moments: CLAYV_SEED when set; else drawn from the
// clock in a long run (countVariable, the run's count, set); else the same
// fixed seed each time, so that the quick runs repeat. Printed as it is
// drawn, so that any run can be repeated with CLAYV_SEED.
uint32_t reliabilitySeed(const char* countVariable);

// The sysop's screen as its 26-row terminal shows what the door drew there:
// rows joined with '\n', trailing blanks removed, characters outside ASCII
// as '?'.
std::string sysopScreen(const DoorRun& run);
