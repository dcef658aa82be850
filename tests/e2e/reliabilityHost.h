// A BBS host for the reliability tests: starts the real door for a remote
// caller as a host would (the caller's line on the door's standard input and
// output, a pseudo-terminal or a socket; the sysop on the door's controlling
// terminal, or none), plays the caller's part by reacting to the prompts it
// sends, and does to the line what a host or a caller can do: hang up, send
// signals, flood it. Every door is driven by one thread; doors of several
// threads may run at once.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

// What happens to the door at a moment chosen by the test, done while the
// host pumps the door's output.
enum class HostAction { none, closeLine, sendSignal };

enum class CallerLineKind { pty, socket };

struct DoorOptions {
    std::string parameter = "1";          // the first command-line parameter
    CallerLineKind line = CallerLineKind::pty;
    bool sysopTerminal = true;            // else headless
    std::vector<std::string> env;         // extra "NAME=value" entries
};

struct DoorRun {
    pid_t pid = -1;
    CallerLineKind line = CallerLineKind::pty;
    int callerFd = -1;        // the host's end of the caller's line; -1 once hung up
    int callerSlaveFd = -1;   // the door's end (pty), kept to read its modes afterwards
    int sysopFd = -1;         // master of the sysop's terminal; -1 when headless
    int sysopSlaveFd = -1;
    termios callerModesBefore = {};
    termios sysopModesBefore = {};
    std::string caller;       // every byte the door sent to the caller
    std::string sysop;        // every byte the door drew on the sysop's terminal
    std::string logPath;      // the door's standard error (sanitizer reports)
    int64_t startedUs = 0;
    bool exited = false;
    int exitCode = -1;        // exit code, or 128 + signal when killed
    int64_t exitedUs = 0;     // when the host saw the end
    // The action due at actionAtUs, and when it was done (0 before).
    HostAction action = HostAction::none;
    int actionSignal = 0;
    int64_t actionAtUs = 0;
    int64_t actionDoneUs = 0;
    size_t callerSeenAtAction = 0;   // how much of the caller's output had come by then
};

int64_t hostNowUs();

// Held while a door is forked; other ways of starting a program from the
// threads of a test (ptyStart) hold it too, so that no child inherits
// another's descriptors before they are marked close-on-exec.
std::mutex& hostStartMutex();

// Starts rangedoor in dir. False when it could not start.
bool hostStart(DoorRun& run, const std::string& dir, const DoorOptions& options);
// Reads the door's output for ms milliseconds, notices its end, and does the
// action once it is due.
void hostPump(DoorRun& run, int ms);
// Sends bytes as the caller; false when the line is gone.
bool hostSend(DoorRun& run, const std::string& bytes);
// Waits until the caller's output from position `from` holds text; the
// position after it, or npos after timeoutMs or the door's end.
size_t hostWaitText(DoorRun& run, const std::string& text, size_t from, int timeoutMs);
// The caller hangs up: the host closes its end of the line.
void hostHangUp(DoorRun& run);
// Waits for the door's end: its exit code, 128 + signal when killed, -1
// after timeoutMs (the door is then killed).
int hostWaitExit(DoorRun& run, int timeoutMs);
// Kills the door if it still runs and closes everything; safe to call twice.
void hostClose(DoorRun& run);

// After the end: the caller's pseudo-terminal has the modes it had before
// the door started (false for a socket line or a line the host closed), and
// the sysop's terminal has its modes back with colours reset and the cursor
// shown.
bool hostCallerModesRestored(DoorRun& run);
bool hostSysopRestored(DoorRun& run);
// The door's standard error so far without the lines of its own log: what
// is left is what it should never write (sanitizer reports); empty when
// there is none.
std::string hostDoorLog(const DoorRun& run);
// The lines of the door's own log it wrote to standard error.
std::string hostDoorLogLines(const DoorRun& run);
// VmRSS of the running door in KiB; -1 when it cannot be read.
long hostDoorRssKb(const DoorRun& run);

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

// The hostile caller's bytes: 10 MB at most of random bytes from a fixed
// seed, with broken escape sequences and runs of NUL and 0xFF mixed in.
struct FloodStream {
    std::mt19937 random{20240611u};
    uint64_t produced = 0;
    static constexpr uint64_t limit = 10u * 1024 * 1024;
};
// Writes the stream to the caller's line as fast as the line takes it, for
// ms milliseconds, while reading the door's output; then drops what the line
// still holds unread (pty only), so that the door only has what it took in.
// Returns the bytes the line accepted.
uint64_t hostFlood(DoorRun& run, FloodStream& stream, int ms);

// The door's folder.
struct RankLine {
    int32_t score;
    std::string name;
    std::string title;
};
void hostWriteFile(const std::string& dir, const std::string& name, const std::string& bytes);
std::string hostReadFile(const std::string& dir, const std::string& name);  // "<missing>" when absent
bool hostFileExists(const std::string& dir, const std::string& name);
// CLAYV.CTL for RBBS and DORINFOn.DEF for a remote caller at 19200 bps with
// ANSI graphics and an hour to play.
void hostWriteControlFile(const std::string& dir);
void hostWriteDorinfo(const std::string& dir, const std::string& node, const std::string& first,
                      const std::string& last);
std::string rankFileText(const std::vector<RankLine>& entries);
// Parses RANKS.CLV as the door writes it: whole when every entry has its
// three CR LF lines and a decimal score, and nothing else follows.
bool rankFileParse(const std::string& text, std::vector<RankLine>& entries);
// Temporary files of saves (".RANKS.CLV.<pid>.tmp" and the like) in dir.
std::vector<std::string> hostTempFiles(const std::string& dir);

// The count of repetitions: the environment variable's value when set (the
// long runs set it), else fast.
int reliabilityCount(const char* variable, int fast);

// Runs work(0) to work(count - 1), at most atOnce of them at a time, each on
// a thread of its own.
void runConcurrently(int count, int atOnce, const std::function<void(int)>& work);
// A seed for the random moments: CLAYV_SEED when set, else from the clock;
// printed by the tests so that a run can be repeated.
uint32_t reliabilitySeed();

// The sysop's screen as its 26-row terminal shows what the door drew there:
// rows joined with '\n', trailing blanks removed, characters outside ASCII
// as '?'.
std::string hostSysopScreen(const DoorRun& run);
