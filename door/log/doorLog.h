// The door's log: one line for each start and end of the door and for each
// message it shows the sysop only (start-up errors, the caller's carrier
// lost, the time limit, a failed rankings file, the sysop's shell), so that
// a door no sysop watches leaves its story behind. Each line is
//   2026-12-22 09:14:03 node 1 pid 4711 start: JOHN DOE, drop file DORINFO1.DEF, line stdio socket, 60 minutes
// appended to CLAYV.LOG in the door folder, which rolls over to CLAYV.OLD at
// 1 MiB. A headless door writes it to standard error too, where that is not
// the caller's line. A line that cannot be written goes to the system log,
// after the reason (which file or folder the door's user cannot write): the
// log never stops the door or holds it up.
#pragma once

#include <cstdint>
#include <string>

#include "platform/logFile.h"

constexpr const char* doorLogName = "CLAYV.LOG";
constexpr const char* doorLogRolledName = "CLAYV.OLD";
constexpr int64_t doorLogMaxBytes = 1024 * 1024;

// A new run: its start moment, nothing said yet.
void doorLogBegin();
// The drop file this run reads, for the start line.
void doorLogDropFile(const std::string& name);
// The start line, once start-up knows the caller: node, name, drop file (or
// the local start's switch), the caller's line, the minutes allowed.
void doorLogStart();
// Right after the start line: a door folder the door's user cannot write
// (no score saved, no nodes/ for /WHO) is said in the log at once, so that
// the sysop learns it before a game is lost; when the log itself cannot be
// written, the system log has been told why.
void doorLogCheckFolder();
// A message for the sysop.
void doorLogEvent(const std::string& text);
// An error the door ends on ("error: " and the text); the end line then
// says "start-up error" or "error".
void doorLogError(const std::string& text);
// A file start-up needs that cannot be opened: the error with the reason
// (missing, access denied, ...).
void doorLogCannotOpen(const std::string& name);
// How the run is ending ("farewell", "carrier dropped", "time limit", ...),
// said where the end is decided; the first said is the one the end line
// gives.
void doorLogEndsBy(const std::string& how);
// The end line: how, the exit code, how long the run took. Written only
// when this run has written a line before.
void doorLogEnd(int exitCode);

// What a file error code means, for error lines: "file not found (error 2)".
std::string doorLogFileError(int code);
// The text with " (error N)" after it, unless it already says that code.
std::string doorLogWithCode(const std::string& text, int code);
// The whole line as it is written.
std::string doorLogFormat(const LogDateTime& when, int node, int processId, const std::string& text);
