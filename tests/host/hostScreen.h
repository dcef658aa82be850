// A side of a door read back through a terminal emulator (libvterm): the
// screen it makes, its rows and text and cursor; and a session, a door with
// both sides' screens kept up to date as the bytes are read.
#pragma once

#include <string>
#include <vector>

#include <vterm.h>

#include "tests/host/doorHost.h"

// How a side's terminal takes the bytes.
struct HostScreenStyle {
    bool utf8 = true;             // UTF-8 text (else each byte one character, as an ANSI BBS caller's terminal)
    bool formFeedClears = false;  // a form feed clears the screen and homes the cursor, as a BBS caller's terminal
    bool answers = true;          // the emulator's answers to queries go back to the door
};

// The sysop's (or a local program's) terminal, and a remote ANSI caller's.
inline constexpr HostScreenStyle hostLocalTerminal = {true, false, true};
inline constexpr HostScreenStyle hostAnsiCaller = {false, true, false};

struct HostScreen {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    int rows = 0;
    int cols = 0;
    HostScreenStyle style;
    int answerFd = -1;            // where answers go (-1: nowhere)
    bool cursorVisible = true;
    std::string bytes;            // every byte fed, in order
};

void hostScreenOpen(HostScreen& s, int rows, int cols, const HostScreenStyle& style, int answerFd = -1);
void hostScreenFree(HostScreen& s);
void hostScreenFeed(HostScreen& s, const char* bytes, size_t len);
// From now on every byte read on the side is fed to the screen, and the
// screen's answers go back on the side.
void hostScreenAttach(HostScreen& s, HostSide& side);

// A row from 1, trailing blanks removed, as UTF-8; all rows joined with '\n';
// the first row from `from` on that holds text (0 when none).
std::string hostScreenRow(const HostScreen& s, int row);
std::string hostScreenText(const HostScreen& s);
int hostScreenRowOf(const HostScreen& s, const std::string& text, int from = 1);
// The cursor, row and column from 1.
void hostScreenCursor(const HostScreen& s, int& row, int& col);
// The screen that bytes make on a fresh terminal: rows joined with '\n',
// trailing blanks removed, characters outside ASCII as '?'.
std::string hostScreenOf(const std::string& bytes, int rows, int cols);

// A door with the screens of its two sides. Started, it must stay where it
// is (the door's sides point at the screens), so it is not copied.
struct HostSession {
    HostDoor proc;
    HostScreen caller;  // the terminal on the caller's line (a local program's own terminal)
    HostScreen sysop;   // the sysop's terminal, when the door has one
    HostSession() = default;
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;
};

// Starts the door and opens a screen for each terminal side at its size:
// the caller's in callerStyle (a socket line too, at the caller's size), the
// sysop's as a local terminal. False when it could not start.
bool hostSessionStart(HostSession& s, const HostDoorStart& start, const HostScreenStyle& callerStyle = hostAnsiCaller);
// A program on a pty of rows x cols that is its standard input, output and
// error and its controlling terminal, its screen a local terminal: a local
// start, or a caller on a pty as ENiGMA and Synchronet leave it.
bool hostStartLocal(HostSession& s, const std::vector<std::string>& args, const std::string& dir, int rows = 26,
                    int cols = 80, const std::vector<std::string>& env = {});

void hostPump(HostSession& s, int ms);
// Sends to the caller's line (a local program: typed on its terminal), and
// typed on the sysop's terminal.
bool hostSend(HostSession& s, const std::string& bytes);
bool hostSysopTypes(HostSession& s, const std::string& bytes);
// Reads until the screen shows text; false after timeoutMs or once the door
// has ended without showing it.
bool hostWaitText(HostSession& s, const HostScreen& screen, const std::string& text, int timeoutMs);
// Reads until the screen's bytes hold bytes at or after from.
bool hostWaitBytes(HostSession& s, const HostScreen& screen, const std::string& bytes, int timeoutMs,
                   size_t from = 0);
void hostHangUp(HostSession& s);
int hostWaitExit(HostSession& s, int timeoutMs);
// Kills the door when it still runs and frees the door and the screens;
// safe to call twice.
void hostClose(HostSession& s);
