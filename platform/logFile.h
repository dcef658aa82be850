// The door's log on the machine: whole lines appended to a file that several
// processes share, standard error where a host keeps it as its log, and the
// calendar date and time the lines carry. Nothing here ever fails loudly or
// waits: a log that cannot be written is left unwritten.
#pragma once

#include <cstdint>
#include <string>

struct LogDateTime {
    int year, month, day;       // 2026, 1-12, 1-31
    int hour, minute, second;   // 0-23, 0-59, 0-59
};

// The local date and time now.
void logDateTimeNow(LogDateTime& now);

// Appends the line and a line end to the named file in the working
// directory, creating it, in one write: lines appended by several processes
// at once never mix. A file that has reached maxBytes is first renamed to
// rolledName (replacing it), once only when several processes find it full
// together; a process that finds the roll-over under way appends to the file
// being rolled. Anything but a regular file is left alone. Returns false
// when the line could not be written (it is then lost).
bool logFileAppend(const std::string& name, const std::string& rolledName, int64_t maxBytes,
                   const std::string& line);

// Writes the line and a line end to standard error when it is open and is
// not the caller's line (not the same file, device or socket as standard
// input, standard output or the open caller's line), and only when it can
// take the line at once. Returns false when nothing was written.
bool logStandardError(const std::string& line);

// The process's number, which tells lines of several nodes apart.
int logProcessId();

// What stops the program's user from writing the named file of the working
// directory, or, for ".", from making and replacing files in the folder
// itself: empty when nothing does (or the file is missing: that is the
// folder's question), else the system's words for it ("Permission denied",
// "Read-only file system", "not a regular file").
std::string logWriteProblem(const std::string& name);
// The working directory's whole path, for saying which folder that is.
std::string logFolderPath();
// The user the program runs as, by name (its number when it has none).
std::string logUserName();

// The machine's own log (syslog, under the name "rangedoor", as
// `journalctl -t rangedoor` shows it), for what the door's log cannot
// take; lost when no log daemon listens.
void logSystemError(const std::string& text);

// What the open caller's line is, for the log: "stdio pty /dev/pts/3",
// "socket 5", "serial /dev/ttyS0", ...; "none" when no line is open.
std::string logLineDescription();
