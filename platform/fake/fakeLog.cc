/*
 * Gives the log a settable date, process, user and set of write failures, all held in fakeLog,
 * while the log files and the clock belong to the fake platform. fakeLogReset therefore restores
 * only the log's own values, not those files or that clock.
 */
#include "platform/fake/fakeLog.h"

#include "platform/clock.h"
#include "platform/fake/fakePlatform.h"

FakeLog fakeLog;

void fakeLogReset() {
    fakeLog = FakeLog{};
    fakeLog.dayStart = LogDateTime{2026, 12, 22, 0, 0, 0};
    fakeLog.lineDescription = "stdio socket";
    fakeLog.processId = 4242;
    fakeLog.folderPath = "/bbs/doors/clayv";
    fakeLog.userName = "door";
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
static bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

static int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// The date moves on when the fake clock passes midnight.
void logDateTimeNow(LogDateTime& now) {
    TimeOfDay time;
    clockTimeOfDay(time);
    int64_t startSeconds = (fake.dayStart.hour * 60LL + fake.dayStart.minute) * 60 + fake.dayStart.second;
    // Whole days passed since the starting date's midnight: a start at 23:59:30 plus 45 seconds is
    // 86415 seconds, so 1 day.
    int64_t days = (startSeconds + fake.nowMicros / 1000000) / 86400;
    now = fakeLog.dayStart;
    for (int64_t d = 0; d < days; ++d) {
        if (++now.day > daysInMonth(now.year, now.month)) {
            now.day = 1;
            if (++now.month > 12) {
                now.month = 1;
                ++now.year;
            }
        }
    }
    now.hour = time.hour;
    now.minute = time.minute;
    now.second = time.second;
}

bool logFileAppend(const std::string& name, const std::string& rolledName, int64_t maxBytes,
                   const std::string& line) {
    // An existing file is asked about itself, a missing one about the folder it would be created
    // in.
    bool stopped = fakeHasFile(name) ? !logWriteProblem(name).empty() : !logWriteProblem(".").empty();
    if (fakeLog.failWrites || stopped) {
        ++fakeLog.failedWrites;
        return false;
    }
    // The size is tested before the line is added, so a file may end up longer than maxBytes: with
    // a limit of 100, one of 99 bytes still takes the line and one of 100 is rolled first.
    if (fakeHasFile(name) && static_cast<int64_t>(fakeFile(name).size()) >= maxBytes) {
        fakeSetFile(rolledName, fakeFile(name));
        fakeSetFile(name, "");
    }
    fakeSetFile(name, (fakeHasFile(name) ? fakeFile(name) : "") + line + "\n");
    return true;
}

bool logStandardError(const std::string& line) {
    if (!fakeLog.standardErrorOpen) return false;
    fakeLog.standardError += line + "\n";
    return true;
}

int logProcessId() { return fakeLog.processId; }

std::string logLineDescription() { return fake.lineOpened ? fakeLog.lineDescription : "none"; }

std::string logWriteProblem(const std::string& name) {
    std::string key = name;
    // Keys in writeProblems must be in upper case to be found, since the name is raised (a-z only)
    // before the lookup.
    for (char& ch : key) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    auto said = fakeLog.writeProblems.find(key);
    // A problem set for a file counts only while that file exists; one set for "." always does.
    return said != fakeLog.writeProblems.end() && (name == "." || fakeHasFile(name)) ? said->second : "";
}

std::string logFolderPath() { return fakeLog.folderPath; }

std::string logUserName() { return fakeLog.userName; }

void logSystemError(const std::string& text) { fakeLog.systemLog.push_back(text); }
