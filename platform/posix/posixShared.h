// State the pieces of the POSIX platform share among themselves; nothing
// outside platform/posix includes this.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

struct pollfd;

// The caller's line, when one is open: its descriptor (-1 for none) and
// whether it has hung up (end of file, reset, POLLHUP, a lost carrier or
// SIGHUP). waitForInput watches it beside the keyboard.
extern int posixLineFd;
extern volatile sig_atomic_t posixLineHungUp;

// Ends the program through the exit chain when SIGINT or SIGTERM (or SIGHUP
// with no caller's line) has arrived; every blocking call checks it.
void posixCheckSignals();
// While true, the door's signals end a blocking call (EINTR) instead of the
// kernel resuming it: for a wait that has no self-pipe to watch (the
// rankings lock's). Nothing changes before exitChainStart.
void posixSignalsEndWaits(bool end);

// The caller's line in the one wait, in the console's shape:
// posixLinePollFds fills at most posixLineMaxFds entries (reading while its
// buffer has room, writing while output is queued) and returns how many;
// posixLineService takes what they reported (after every poll, a look
// that found nothing included); posixLineDeadline is the
// moment the caller's stall limit runs out (-1 while none runs) and
// posixLineCheckStall takes a stall that has run out as a hang-up.
// posixLineBuffered: the caller's bytes wait in the buffer; posixLineHasRoom:
// the output queue can take more. posixLineCrash gives the line's modes
// back from the crash handler (async-signal-safe).
constexpr int posixLineMaxFds = 2;
int posixLinePollFds(struct pollfd* fds, int room);
void posixLineService(const struct pollfd* fds, int count);
int64_t posixLineDeadline();
void posixLineCheckStall(int64_t now);
bool posixLineBuffered();
bool posixLineHasRoom();
void posixLineCrash();
// A batch's bytes that wait unsent go out (the one wait, at its start);
// posixLineEndBatches also ends every batch (the program's end, before its
// exit chain).
void posixLineSendHeld();
// Nothing waits to go to the caller: no queued bytes, no batch held.
bool posixLineIdle();
void posixLineEndBatches();

// True while a remote caller is to use a line (see lineSetRemoteCaller): the
// terminal then stays off a controlling terminal that is the line's device.
extern bool posixRemoteCaller;
// Whether the caller's line, once opened, is the standard input and output
// (the line named, if any, is no socket or device).
bool posixLineOnStdio();

// The one wait of the door (waitInput.cc): every sleep and poll of the
// platform goes through it. It owns every descriptor the door waits on (the
// signals' self-pipe, the keyboard, the caller's line in both directions,
// the watch listener and its watchers) and every deadline (the one given, a
// key sequence's escape time, the caller's stall, the listener's own).
// Whatever comes meanwhile is served: keys and the caller's bytes are read
// into their buffers, queued output goes out, watchers are answered, and a
// signal ends the program through the exit chain. It returns when one of
// the wanted events holds (true) or at the deadline (false; a negative
// deadline means none). What has been written to the local screen is on the
// terminal before it sleeps.
enum PosixWaitFor : unsigned {
    posixWaitKey = 1,         // a local key (or one the door took from a watcher) is queued
    posixWaitCallerByte = 2,  // a byte from the caller is buffered
    posixWaitHangUp = 4,      // the caller's line has hung up (or stopped reading)
    posixWaitRoom = 8,        // the line's output queue has room
    posixWaitWatchInput = 16, // what watchers sent is kept for the door (nodeWatchTakeInput)
};
bool posixWait(int64_t deadlineMicros, unsigned wanted);
// Whether a short pause may sleep on the clock alone, the wait skipped:
// nothing it serves needs serving before the pause ends (clockPauseUntil).
bool posixQuietPauseAllowed();

// What the same wait serves when it waits on descriptors of its caller's
// own (a connect, a terminal's answer, room to write, a child's end).
enum PosixWaitServe : unsigned {
    posixServeSignals = 1,    // a signal that ends the program ends it, before and after
    posixServeKeyboard = 2,   // keys are read and decoded
    posixServeLine = 4,       // the caller's line is read and written, its stall watched
    posixServeWatchers = 8,   // the listener takes peers and answers its watchers
    posixServeScreen = 16,    // the local screen is drawn before the sleep
    posixServeAll = 31,
};
// Waits until one of the given descriptors has events, a signal comes, or
// the deadline (at least one look, a deadline already past included), and
// serves meanwhile what served names. The descriptors' revents are filled;
// returns how many have events.
int posixWaitOn(int64_t deadlineMicros, unsigned served, struct pollfd* fds, int count);

// The self-pipe's read end, and emptying it once its signals are noted.
int posixSignalFd();
void posixSignalsTaken();
// SIGTERM or SIGINT has come: the end under way is the host's or the
// sysop's, and nothing waits for a caller to read a farewell.
bool posixEndRequested();
// Besides, SIGHUP has come (or the caller's line has hung up): what a child
// program the door waits for is told to end by.
bool posixSignalEndPending();

// Set by SIGWINCH: the terminal's size is read again and the screen redrawn
// at the next flush.
extern volatile sig_atomic_t posixTerminalResized;

// The terminal's descriptor while the local screen and keyboard are in use
// on it (not headless, not handed to a child program, not the caller's
// line); -1 otherwise.
int posixTerminalFd();
// Gives the terminal back (modes, colours, cursor below the screen); from the
// crash handler without the final flush, so it only calls write and tcsetattr.
void posixTerminalStop(bool crashing);

// The keyboard's descriptor to wait on (-1 when there is none or it has hung
// up), and the moment a waiting partial key sequence is taken as it stands
// (-1 when none waits).
int posixKeyboardFd();
int64_t posixKeyboardEscapeDeadline();

// Writes to the terminal with bounded patience (see terminal.cc), and the
// terminal's size: read again first when reread is set.
void posixTerminalWrite(const char* data, size_t size);
void posixTerminalSize(int& rows, int& columns, bool reread);

// Reads what the keyboard has (never waits) and decodes what is complete or
// has waited out its escape time; whether the keyboard's buffer has room for
// more (else it is left out of the wait until keys are taken).
void posixKeyboardTake();
void posixKeyboardDecode();
bool posixKeyboardHasRoom();

// Puts one key in the PC's form (1 or 2 bytes) behind the keys waiting, as
// come in at arrivedMicros; a key that does not fit is dropped.
// posixKeyboardQueued: keys wait in the queue.
void posixKeyboardQueue(const uint8_t* key, int count, int64_t arrivedMicros);
bool posixKeyboardQueued();

// The sysop's console of a headless node (nodeWatch.cc). Its descriptors
// go into every wait and sleep: posixWatchPollFds fills at most room
// entries and returns how many; posixWatchService takes what they
// reported (new peers, watchers' frames, room to write). posixWatchFlush
// draws the local screen's changes for each watcher; posixWatchEnd tells
// them how the program ends and removes the socket, posixWatchCrash only
// removes it (async-signal-safe).
constexpr int posixWatchMaxFds = 9;
bool posixWatchActive();
// Watchers' input is kept for the door to take.
bool posixWatchInputWaiting();
// A peer is connected (attached or not yet), or its input waits.
bool posixWatchPeered();
// The earliest moment the console needs posixWatchService called although
// none of its descriptors has anything (a peer that has not said hello in
// time is closed then); -1 for none. Every wait caps its sleep with it.
int64_t posixWatchDeadline();
int posixWatchPollFds(struct pollfd* fds, int room);
void posixWatchService(const struct pollfd* fds, int count);
void posixWatchFlush();
void posixWatchEnd(int code);
void posixWatchCrash();
// A node's socket by its path: the address (false, errno ENAMETOOLONG, when
// the path does not fit), and a connection to it (-1 with errno).
struct sockaddr_un;
bool posixWatchAddress(struct sockaddr_un& address, const char* path);
int posixWatchConnect(const char* path);

// A file root makes in a door folder that is not root's (a lock, a bulletin,
// the log) is given to the folder's owner, so a sysop's command run as root
// never leaves a file that the door's own user cannot write afterwards.
// Nothing is done for any other user, or in a folder of root's.
void posixGiveToFolderOwner(int fd, const std::string& path);
