// Drives a real program through a pseudo-terminal as a person at a keyboard
// would, and reads its screen back through a terminal emulator (libvterm).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include <vterm.h>

struct PtySession {
    pid_t pid = -1;
    int masterFd = -1;
    int slaveFd = -1;         // kept open so the terminal's modes can be read after the child ends
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    std::string output;       // every byte the program wrote, in order
    int rows = 0;
    int cols = 0;
    bool exited = false;
    int exitCode = -1;        // exit code, or 128 + signal when killed
    bool cursorVisible = true;
};

// Starts argv[0] with arguments in workDir on a new pty of rows x cols, with
// TERM=xterm-256color and the given extra environment entries ("NAME=value").
// False when it could not start.
bool ptyStart(PtySession& s, const std::vector<std::string>& argv, const std::string& workDir,
              int rows = 26, int cols = 80, const std::vector<std::string>& env = {});
// Writes bytes to the program as typed.
void ptySend(PtySession& s, const std::string& bytes);
// Reads output until the screen shows text; false after timeoutMs.
bool ptyWaitForText(PtySession& s, const std::string& text, int timeoutMs);
// Reads output for ms milliseconds.
void ptyPump(PtySession& s, int ms);
// Row from 1, trailing blanks removed, UTF-8.
std::string ptyRow(PtySession& s, int row);
// All rows joined with '\n'.
std::string ptyScreen(PtySession& s);
// Reads output until the child exits: its exit code, 128 + signal when killed,
// -1 on timeout (the child is then killed).
int ptyWaitExit(PtySession& s, int timeoutMs);
// Kills the child when still running and frees everything; safe to call twice.
void ptyClose(PtySession& s);

// True when the terminal is in its normal mode (ECHO and ICANON set), as a
// program must leave it when it ends; false while it is in raw mode.
bool ptyTermiosSane(PtySession& s);
// The emulated terminal's cursor, row and column from 1.
void ptyCursor(PtySession& s, int& row, int& col);

// A fresh folder under /tmp, and its removal with everything in it.
std::string makeTempDir();
void removeTree(const std::string& path);
