// The log's part of the platform test double: the log file lives among the
// fake files (so a test reads it with fakeFile), standard error is kept as
// text, and writes can be made to fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/logFile.h"

struct FakeLog {
    LogDateTime dayStart;        // the date and time at the fake clock's 0; the time of day follows fake.dayStart
    bool standardErrorOpen;      // standard error is not the caller's line
    std::string standardError;   // every line written there
    bool failWrites;             // every append to a file fails (read-only folder, full disk)
    int failedWrites;            // appends that failed
    std::string lineDescription; // what logLineDescription answers while the line is open
    int processId;
    // What stops the door's user from writing a file (by upper-cased name;
    // it counts while the file exists) or the folder ("."), as
    // logWriteProblem says it; an append to such a file, or to a missing
    // one in such a folder, fails.
    std::map<std::string, std::string> writeProblems;
    std::string folderPath;      // what logFolderPath answers
    std::string userName;        // what logUserName answers
    std::vector<std::string> systemLog;  // every line given to the system log
};

extern FakeLog fakeLog;

// Standard error not open, the date 2026-12-22, writes succeeding.
void fakeLogReset();
