// State the pieces of the POSIX platform share among themselves; nothing
// outside platform/posix includes this.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

// The caller's line, when one is open: its descriptor (-1 for none) and
// whether it has hung up (end of file, reset, POLLHUP, a lost carrier or
// SIGHUP). waitForInput watches it beside the keyboard.
extern int posixLineFd;
extern volatile sig_atomic_t posixLineHungUp;

// Ends the program through the exit chain when SIGINT or SIGTERM (or SIGHUP
// with no caller's line) has arrived; every blocking call checks it.
void posixCheckSignals();

// True while the door expects to use a caller's line (see lineExpected): the
// terminal then stays off a controlling terminal that is the line's device.
extern bool posixLineExpected;
// Whether the caller's line, once opened, is the standard input and output
// (CLAYV_LINE names no socket or device).
bool posixLineOnStdio();

// Every blocking call sleeps through this: ppoll on the descriptors with the
// timeout (microseconds, negative for none), free of the race with a signal
// that arrives just before the sleep. Signals are checked on the way out.
// Returns what ppoll returned (0 on timeout or when a signal woke it).
struct pollfd;
int posixPoll(struct pollfd* fds, int count, int64_t timeoutMicros);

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

// Puts one key in the PC's form (1 or 2 bytes) behind the keys waiting; a
// key that does not fit is dropped. posixKeyboardQueued: keys wait in the
// queue.
void posixKeyboardQueue(const uint8_t* key, int count);
bool posixKeyboardQueued();

// The sysop's console of a headless node (nodeConsole.cc). Its descriptors
// go into every wait and sleep: posixConsolePollFds fills at most room
// entries and returns how many; posixConsoleService takes what they
// reported (new peers, watchers' frames, room to write). posixConsoleFlush
// draws the local screen's changes for each watcher; posixConsoleEnd tells
// them how the program ends and removes the socket, posixConsoleCrash only
// removes it (async-signal-safe).
constexpr int posixConsoleMaxFds = 9;
bool posixConsoleActive();
// The earliest moment the console needs posixConsoleService called although
// none of its descriptors has anything (a peer that has not said hello in
// time is closed then); -1 for none. Every wait caps its sleep with it.
int64_t posixConsoleDeadline();
int posixConsolePollFds(struct pollfd* fds, int room);
void posixConsoleService(const struct pollfd* fds, int count);
void posixConsoleFlush();
void posixConsoleEnd(int code);
void posixConsoleCrash();
// A node's socket by its path: the address (false, errno ENAMETOOLONG, when
// the path does not fit), and a connection to it (-1 with errno).
struct sockaddr_un;
bool posixConsoleAddress(struct sockaddr_un& address, const char* path);
int posixConsoleConnect(const char* path);
