// Starts the real door as a BBS host starts it: the caller on the door's
// standard input and output (one end of a socket pair, or a pseudo-terminal
// that is also the door's controlling terminal), or on an inherited socket
// named by CLAYV_LINE; the sysop on a pseudo-terminal of its own that is the
// door's controlling terminal. Both sides are read back through terminal
// emulators, and their raw bytes are kept.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include <vterm.h>

// One side's terminal: every byte received, and the screen they make.
struct RemoteScreen {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    int rows = 0;
    int cols = 0;
    int answerFd = -1;  // where the emulator's answers to queries go
    bool formFeedClears = false;
    std::string bytes;
};

enum class RemoteLine {
    socketOnStdio,  // standard input and output are the caller's socket
    socketOnFd5,    // CLAYV_LINE=socket:5; standard input and output are the sysop's terminal
    hostPty,        // standard input, output and error are the caller's pty, the controlling terminal
};

struct RemoteDoor {
    pid_t pid = -1;
    bool exited = false;
    int exitCode = -1;      // exit code, or 128 + signal
    RemoteLine kind = RemoteLine::socketOnStdio;
    int lineFd = -1;               // the host's end: socket or pty master
    int lineSlaveFd = -1;          // host pty: the slave, kept to read its modes
    int sysopMasterFd = -1;
    int sysopSlaveFd = -1;         // kept to read the sysop terminal's modes
    termios sysopModesBefore = {};
    termios lineModesBefore = {};  // host pty only
    std::string errorFile;         // the door's standard error when it is not a terminal
    bool lineAtEnd = false;        // the host's end of the line read end of file or was closed
    RemoteScreen caller;           // 80 x 25, form feed clears, as an ANSI caller's terminal
    RemoteScreen sysop;            // 80 x 26
};

// Starts the door program with args (args[0] the program) in dir. False when
// it could not start.
bool remoteStart(RemoteDoor& door, RemoteLine kind, const std::vector<std::string>& args,
                 const std::string& dir);
// Reads both sides for ms milliseconds; notices the door's end.
void remotePump(RemoteDoor& door, int ms);
// Reads until the side has received the bytes (anywhere after byte from);
// false after timeoutMs or once the door has ended without sending them.
bool remoteWaitBytes(RemoteDoor& door, RemoteScreen& side, const std::string& bytes, int timeoutMs,
                     size_t from = 0);
// The caller types / the sysop types.
void remoteCallerSends(RemoteDoor& door, const std::string& bytes);
void remoteSysopTypes(RemoteDoor& door, const std::string& bytes);
// The caller hangs up: the host closes its end of the line.
void remoteHangUp(RemoteDoor& door);
// Reads until the door ends: its exit code, -1 after timeoutMs (the door is
// then killed).
int remoteWaitExit(RemoteDoor& door, int timeoutMs);
// Kills the door when still running and frees everything; safe to call twice.
void remoteClose(RemoteDoor& door);

// Row from 1, trailing blanks removed; all rows joined by '\n'; the first row
// from `from` that holds text (0 when none).
std::string remoteRow(const RemoteScreen& side, int row);
std::string remoteText(const RemoteScreen& side);
int remoteRowOf(const RemoteScreen& side, const std::string& text, int from = 1);

// A terminal's modes, and whether two are the same in every flag and control
// character.
bool remoteModes(int fd, termios& modes);
bool remoteSameModes(const termios& a, const termios& b);

long long remoteNowMs();

// A door folder under /tmp: the control file with the given lines (CR LF
// added) and an empty RANKS.CLV. Empty when it could not be made.
std::string remoteDoorFolder(const std::vector<std::string>& controlLines);
void remoteWriteFile(const std::string& dir, const std::string& name, const std::string& bytes);
std::string remoteReadFile(const std::string& dir, const std::string& name);
// Text lines joined with CR LF after each, as DOS writes them.
std::string remoteDosText(const std::vector<std::string>& lines);
