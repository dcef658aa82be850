#include "door/log/doorLog.h"

#include <cstdio>

#include "codec/cp437.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "platform/clock.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "platform/terminal.h"

// Long enough for a control-file line (255 characters) and its words.
static const size_t maxTextLength = 400;

// Text from drop files and control files is the PC character set: the
// bells are left out, other control characters become '?', and the upper
// half becomes its glyph in UTF-8, so a line never carries a terminal
// command.
static std::string cleaned(const std::string& text) {
    std::string out;
    for (unsigned char ch : text.substr(0, maxTextLength)) {
        if (ch == 7) continue;
        if (ch == '\t' || ch == '\r' || ch == '\n') {
            out += ' ';
        } else if (ch < 32 || ch == 127) {
            out += '?';
        } else if (ch >= 128) {
            cp437AppendUtf8(ch, out);
        } else {
            out += static_cast<char>(ch);
        }
    }
    size_t first = out.find_first_not_of(' ');
    size_t last = out.find_last_not_of(' ');
    return first == std::string::npos ? "" : out.substr(first, last - first + 1);
}

static std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string doorLogFormat(const LogDateTime& when, int node, int processId, const std::string& text) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", when.year, when.month, when.day,
                  when.hour, when.minute, when.second);
    return std::string(stamp) + " node " + std::to_string(node) + " pid " + std::to_string(processId) + " " +
           text;
}

// A host may copy standard error into the caller's output (Synchronet's
// Standard I/O does): only the sysop's word sends the lines there.
static void toStandardError(const std::string& line) {
    if (doorState.logStandardError && !terminalPresent()) logStandardError(line);
}

// Which file or folder the door's user cannot write, for the log file.
static std::string cannotWrite(const std::string& problem, const std::string& what) {
    return what + " cannot be written by user " + logUserName() + " (" + problem + ")";
}

static std::string logFileProblem() {
    std::string folder = cleaned(logFolderPath());
    std::string file = logWriteProblem(doorLogName);
    if (!file.empty()) return cannotWrite(file, folder + "/" + doorLogName);
    std::string inFolder = logWriteProblem(".");
    if (!inFolder.empty()) return cannotWrite(inFolder, "the door folder " + folder);
    return folder + "/" + doorLogName + " could not be written";
}

static std::string lineOf(const std::string& text) {
    LogDateTime now;
    logDateTimeNow(now);
    return doorLogFormat(now, doorState.nodeNumber, logProcessId(), text);
}

// The system log gives the date itself.
static void toSystemLog(const std::string& line) {
    size_t node = line.find(" node ");
    logSystemError(node == std::string::npos ? line : line.substr(node + 1));
}

// The first line of a run that the file does not take brings the reason, a
// line of its own, to the system log and to standard error; that line and
// every one after it that is lost follow it into the system log.
static void lineLost(const std::string& line) {
    if (!doorState.log.lost) {
        doorState.log.lost = true;
        std::string reason =
            lineOf(std::string("warning: the log ") + doorLogName + " cannot be kept: " + logFileProblem());
        toSystemLog(reason);
        toStandardError(reason);
    }
    toSystemLog(line);
}

static void writeLine(const std::string& text) {
    std::string line = lineOf(text);
    doorState.log.written = true;
    // Each write is tried once; a failed one costs nothing more.
    if (!logFileAppend(doorLogName, doorLogRolledName, doorLogMaxBytes, line)) lineLost(line);
    toStandardError(line);
}

static std::string signalName(int number);

// A crash cannot format a line (its handler may only call what is safe in
// a signal handler): the end line for each crash signal is made here, once
// the node is known, and the handler only puts the moment in front of it.
static void prepareCrashLines() {
    static const int crashSignals[] = {4, 6, 7, 8, 11};
    LogDateTime now;
    logDateTimeNow(now);
    exitPrepareCrashLog(doorLogName);
    for (int number : crashSignals) {
        exitPrepareCrashLine(number, doorLogFormat(now, doorState.nodeNumber, logProcessId(),
                                                   "end: crash, signal " + std::to_string(number) +
                                                       signalName(number) + ", exit code " +
                                                       std::to_string(128 + number)));
    }
}

void doorLogBegin() { doorState.log = DoorLogRun{clockMicros(), false, false, false, "", ""}; }

void doorLogDropFile(const std::string& name) { doorState.log.dropFile = name; }

void doorLogStart() {
    const DoorState& d = doorState;
    std::string text = "start: " + cleaned(d.userFirstName + " " + d.userLastName);
    if (!doorState.log.dropFile.empty()) {
        text += ", drop file " + cleaned(doorState.log.dropFile);
    } else {
        text += ", command " + (commandLineParameter(1).empty() ? "-" : cleaned(commandLineParameter(1)));
    }
    text += ", line " + (d.localMode ? std::string("local") : logLineDescription());
    text += ", " + std::to_string(d.timeLimitMinutes) + " minutes";
    doorState.log.started = true;
    writeLine(text);
    prepareCrashLines();
}

void doorLogCheckFolder() {
    if (doorState.log.lost) return;
    std::string problem = logWriteProblem(".");
    if (problem.empty()) return;
    writeLine("warning: " + cannotWrite(problem, "the door folder " + cleaned(logFolderPath())) +
              ": no score can be saved, nor nodes/ made for /WHO");
}

void doorLogEvent(const std::string& text) { writeLine(cleaned(text)); }

void doorLogError(const std::string& text) {
    doorLogEndsBy(doorState.log.started ? "error" : "start-up error");
    writeLine("error: " + cleaned(text));
}

// The reason is asked of the file (opened without waiting, never read) only
// for a name that does not climb out of the folder: one made from a
// parameter that does is not opened at all.
void doorLogCannotOpen(const std::string& name) {
    bool inFolder = name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
    std::string reason = "cannot be opened";
    int error = inFolder ? fileOpenError(name) : 0;
    if (error != 0) reason += ", " + doorLogFileError(error);
    doorLogError(name + ": " + reason);
}

void doorLogEndsBy(const std::string& how) {
    if (doorState.log.how.empty()) doorState.log.how = how;
    // The sysop's watchers are told the same.
    doorWatchEndsBy(how);
}

static std::string signalName(int number) {
    switch (number) {
    case 1: return " (SIGHUP)";
    case 2: return " (SIGINT)";
    case 4: return " (SIGILL)";
    case 6: return " (SIGABRT)";
    case 7: return " (SIGBUS)";
    case 8: return " (SIGFPE)";
    case 11: return " (SIGSEGV)";
    case 15: return " (SIGTERM)";
    default: return "";
    }
}

static std::string duration(int64_t micros) {
    int64_t seconds = micros < 0 ? 0 : micros / 1000000;
    return std::to_string(seconds / 3600) + ":" + twoDigits(static_cast<int>(seconds / 60 % 60)) + ":" +
           twoDigits(static_cast<int>(seconds % 60));
}

void doorLogEnd(int exitCode) {
    if (!doorState.log.written) return;
    std::string how = doorState.log.how;
    if (how.empty() && exitCode > 128 && exitCode < 128 + 65) {
        how = "signal " + std::to_string(exitCode - 128) + signalName(exitCode - 128);
    }
    if (how.empty()) how = "ended";
    writeLine("end: " + how + ", exit code " + std::to_string(exitCode) + ", ran " +
              duration(clockMicros() - doorState.log.startMicros));
}

std::string doorLogFileError(int code) {
    std::string meaning;
    switch (code) {
    case fileErrorNotFound: meaning = "file not found"; break;
    case fileErrorPathNotFound: meaning = "path not found"; break;
    case fileErrorTooManyOpen: meaning = "too many open files"; break;
    case fileErrorAccessDenied: meaning = "access denied"; break;
    case fileErrorRead: meaning = "read error"; break;
    case fileErrorWrite: meaning = "write error or disk full"; break;
    case fileErrorNotAFile: meaning = "not a regular file"; break;
    case fileErrorTooBig: meaning = "too big"; break;
    default: meaning = "failed"; break;
    }
    return meaning + " (error " + std::to_string(code) + ")";
}

std::string doorLogWithCode(const std::string& text, int code) {
    std::string said = "(error " + std::to_string(code) + ")";
    return text.find(said) == std::string::npos ? text + " " + said : text;
}
