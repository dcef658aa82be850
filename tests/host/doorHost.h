// Starts a door (or any program) the way a BBS host does, feeds it and reads
// it, and reaps it. Every test that runs a real program and the benchmark
// start it here.
//
// A door has two sides, each of which the host keeps one end of:
// - the caller's line: a pseudo-terminal or one end of a socket pair, on the
//   door's standard input and output or inherited on a descriptor N (as
//   CLAYV_LINE=socket:N and a DOOR32.SYS handle name it); or none;
// - the sysop's terminal: a pseudo-terminal of its own, or none.
// The door's controlling terminal is the caller's pty, the sysop's pty, or
// none at all (headless: setsid and no terminal made controlling).
//
// Everything the door writes to a side is kept in that side's `bytes`, in
// order; a reader (hostScreen.h's terminal emulator) may be attached to a
// side and is fed every byte as it is read. The host's ends are
// non-blocking; waits poll in slices of a few milliseconds, so the door's end
// (seen by waitpid, since the host keeps the terminals' door ends open) is
// noticed within one.
//
// Starting is thread-safe: descriptors are made close-on-exec as they are
// made and every fork holds hostForkMutex(), so no door inherits another's
// line. One door is driven by one thread at a time.
//
// This file is free of the terminal emulator so that the release-mode
// benchmark links it without the test packages.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

enum class HostLine { none, pty, socket };

// The door's controlling terminal.
enum class HostControl { none, caller, sysop };

// How the host starts the door.
struct HostDoorStart {
    std::vector<std::string> args;  // args[0] the program's path
    std::string dir;                // working folder ("" keeps the host's)
    // Extra "NAME=value" entries; each replaces an inherited one of its name.
    // The inherited TERM, COLUMNS, LINES and CLAYV_LINE never pass; TERM is
    // xterm-256color unless given here.
    std::vector<std::string> env;
    bool minimalEnv = false;        // inherit only PATH (and LANG=C), as the benchmark's doors

    HostLine caller = HostLine::pty;
    // -1: the caller's line on 0 and 1 (and 2 when it is a pty and standard
    // error goes to the terminal). N >= 3: the line inherited on N, and 0, 1
    // and 2 the sysop's terminal (or /dev/null when there is none).
    int callerFd = -1;
    bool callerRaw = false;         // the caller's pty put in raw mode first (else cooked, as openpty leaves it)
    int callerRows = 25, callerCols = 80;
    bool keepCallerSlave = true;    // see HostSide::slaveFd

    bool sysop = false;             // a sysop's pty of its own
    int sysopRows = 26, sysopCols = 80;

    HostControl control = HostControl::caller;

    // Standard error: this file when set (made or emptied); otherwise the
    // terminal on standard output when it is one and errorToLog is false;
    // otherwise a log file of the host's (hostDoorLog), removed at hostClose.
    std::string errorFile;
    bool errorToLog = false;

    // More descriptors the door inherits: {the host's descriptor, its number
    // in the door}, for example a second socket or a pipe.
    std::vector<std::pair<int, int>> inherit;
};

// A start as a host in socket mode or a service starts a native door:
// headless (no controlling terminal, no sysop's terminal), the caller on a
// socket pair on standard input and output (or on a pty that is not made
// controlling, or no line at all: /dev/null), standard error the host's log.
// args are the program's path and its parameters; a caller changes the rest
// of the record where its start differs (an inherited descriptor, a file
// for standard error, a minimal environment).
HostDoorStart hostHeadless(const std::vector<std::string>& args, const std::string& dir,
                           HostLine caller = HostLine::socket);

// Called with every byte read on a side, in order (a screen attached to it).
struct HostSink {
    void (*feed)(void* user, const char* bytes, size_t len) = nullptr;
    void* user = nullptr;
};

struct HostSide {
    HostLine kind = HostLine::none;
    int fd = -1;          // the host's end (pty master or socket); -1 when none or hung up
    // The door's end of a pty, kept open in the host (unless the HostDoorStart says
    // not) so that its modes can be read after the door has gone. While it
    // is open the host never reads a hang-up on the master.
    int slaveFd = -1;
    bool atEnd = false;   // end of file read, or the host closed its end
    termios modesBefore = {};  // a pty's modes when the door started
    std::string bytes;    // every byte the door sent on this side
    HostSink sink;
};

struct HostDoor {
    pid_t pid = -1;
    HostSide caller;
    HostSide sysop;
    int64_t forkUs = 0;       // the host's clock (hostNowUs) at the fork
    int64_t execUs = 0;       // the child's clock just before its exec
    bool exited = false;
    int exitCode = -1;        // exit code, or 128 + signal when killed
    int64_t exitedUs = 0;     // when the host saw the end
    double cpuSeconds = -1;   // user and system time of the door, once reaped
    std::string logPath;      // standard error, when it went to the host's log
};

int64_t hostNowUs();
long long hostNowMs();

// Held around every fork of the harness. A test that forks by other means
// from several threads holds it too.
std::mutex& hostForkMutex();

// Starts the door. False when it could not start (the exec failed, or a
// terminal or socket could not be made). A door started again first closes
// everything of its last run.
bool hostStart(HostDoor& door, const HostDoorStart& start);

// Reads what both sides have now and notices the door's end; no waiting.
void hostReadNow(HostDoor& door);
// Waits up to ms for bytes on either side, reads what has come and notices
// the door's end: returns early, as soon as anything was read.
void hostReadWithin(HostDoor& door, int ms);
// Reads both sides for ms milliseconds; notices the door's end.
void hostPump(HostDoor& door, int ms);
// Reads until done() holds (checked before each slice); false after
// timeoutMs, or once the door has ended and done() still fails.
bool hostWaitUntil(HostDoor& door, int timeoutMs, const std::function<bool()>& done);
// Reads until the side has received bytes at or after position from.
bool hostWaitBytes(HostDoor& door, const HostSide& side, const std::string& bytes, int timeoutMs,
                   size_t from = 0);

// Writes bytes to a side as typed or sent, reading the door's output while
// the line is full. False when the line is gone or took nothing for 5 s.
bool hostSend(HostDoor& door, HostSide& side, const std::string& bytes);
// The caller hangs up: the host closes its end of the caller's line.
void hostHangUp(HostDoor& door);
// Sends a signal to the door while it runs (never to a group or to -1).
void hostSignal(HostDoor& door, int sig);
// Sets a pty side's window size (the door gets SIGWINCH).
void hostResize(HostSide& side, int rows, int cols);

// Notices the door's end, waiting for it with block.
void hostReap(HostDoor& door, bool block);
// Waits for the door's end: its exit code, 128 + signal when killed; -1
// after timeoutMs, the door then killed.
int hostWaitExit(HostDoor& door, int timeoutMs);
// Asks the door to end with sig, kills it after graceMs, reaps it and
// closes the host's ends; the lines are drained meanwhile.
void hostFinish(HostDoor& door, int sig, int graceMs);
// Kills the door if it still runs and frees everything; safe to call twice.
void hostClose(HostDoor& door);

// A terminal's modes (false when fd is not one), and whether two modes are
// the same in every flag, control character and speed.
bool hostModes(int fd, termios& modes);
bool hostSameModes(const termios& a, const termios& b);
// The pty side's modes now equal those it had when the door started.
bool hostModesRestored(const HostSide& side);
// The pty side is in its normal mode (ECHO and ICANON set), as a program
// must leave it; false while raw, or for a socket.
bool hostTermiosSane(const HostSide& side);

// The door's standard error so far, when it went to the host's log.
std::string hostDoorLog(const HostDoor& door);
// The lines of the door's own log in text ("2026-12-22 09:14:03 node 1
// pid 4711 ..."), which a headless door also writes to its standard error;
// and the text without them: what a door should never write there
// (sanitizer reports), empty when there is none.
std::string hostDoorLogLines(const std::string& text);
std::string hostWithoutDoorLogLines(const std::string& text);
// VmRSS and the peak VmHWM of a running process in KiB; -1 when unknown.
long hostRssKiB(pid_t pid);
long hostPeakKiB(pid_t pid);
// Exit code of a wait status: the code, or 128 + signal.
int hostExitCodeOf(int status);
