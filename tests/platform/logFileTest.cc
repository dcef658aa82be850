#include "platform/logFile.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <csignal>
#include <gtest/gtest.h>

#include "tests/platform/asNobody.h"
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each test works in a fresh folder of its own, as the door works in its
// door folder.
struct LogFile : ::testing::Test {
    std::string dir;
    std::string previous;
    void SetUp() override {
        char name[] = "/tmp/clayv-logfile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous.c_str()), 0);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        if (!in) return "<missing>";
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::string asUnprivileged(const std::function<std::string()>& check) { return asNobody(dir, check); }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TEST_F(LogFile, LinesAreAppendedToANewOrAnOldFile) {
    EXPECT_TRUE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "first"));
    EXPECT_TRUE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "second"));
    EXPECT_EQ(read("CLAYV.LOG"), "first\nsecond\n");
    EXPECT_EQ(read("CLAYV.OLD"), "<missing>");
}

TEST_F(LogFile, AFullFileRollsOverOnceAndTheNextLineStartsANewOne) {
    std::string full(100, 'x');
    write("CLAYV.LOG", full);
    write("CLAYV.OLD", "much older\n");
    // The file holds 100 bytes and the limit is 100, so reaching the limit is enough to roll over.
    // The older CLAYV.OLD is replaced, not added to.
    EXPECT_TRUE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 100, "new"));
    EXPECT_EQ(read("CLAYV.OLD"), full);
    EXPECT_EQ(read("CLAYV.LOG"), "new\n");
    // One byte short of the size, the file takes the line whole.
    write("CLAYV.LOG", full.substr(1));
    EXPECT_TRUE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 100, "one more"));
    // 99 bytes plus the 9 of "one more\n" make 108: the limit is compared with the size before the
    // append, so a file may pass it by one line.
    EXPECT_EQ(read("CLAYV.LOG"), full.substr(1) + "one more\n");
    EXPECT_EQ(read("CLAYV.OLD"), full);
}

TEST_F(LogFile, AWriteThatCannotBeDoneFailsAtOnce) {
    EXPECT_FALSE(logFileAppend("no-such-folder/CLAYV.LOG", "no-such-folder/CLAYV.OLD", 1000, "line"));
    ASSERT_EQ(mkdir("CLAYV.LOG", 0755), 0);
    EXPECT_FALSE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "line"));
    ASSERT_EQ(rmdir("CLAYV.LOG"), 0);
    // A FIFO nobody reads would hold a writer until a reader came, and no
    // reader comes: a log that waited for one would never return here.
    ASSERT_EQ(mkfifo("CLAYV.LOG", 0644), 0);
    EXPECT_FALSE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "line"));
}

// The log is made with the umask's mode, and a link of its name is refused.
// What stops the door's user from writing its log or its folder, in the
// system's words, with the folder's path and the user's name to say it by.
TEST_F(LogFile, WhatStopsTheUserFromWritingIsNamed) {
    std::string seen = asUnprivileged([this] {
        std::string out;
        struct passwd* me = getpwuid(geteuid());
        out += std::string("user ") + (logUserName() == (me ? me->pw_name : "?") ? "named" : logUserName()) + "; ";
        out += "folder " + std::string(logFolderPath() == dir ? "found" : logFolderPath()) + "; ";
        // A folder of mode 0555: no log can be made in it.
        if (chmod(".", 0555) != 0) return std::string("<chmod failed>");
        out += "read-only folder [" + logWriteProblem(".") + "] missing log [" + logWriteProblem("CLAYV.LOG") +
               "] appended " + std::to_string(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "x")) + "; ";
        chmod(".", 0755);
        // A log of mode 0444 in a folder that can be written.
        write("CLAYV.LOG", "");
        chmod("CLAYV.LOG", 0444);
        out += "read-only log [" + logWriteProblem("CLAYV.LOG") + "] folder [" + logWriteProblem(".") + "]; ";
        unlink("CLAYV.LOG");
        mkfifo("CLAYV.LOG", 0644);
        out += "fifo [" + logWriteProblem("CLAYV.LOG") + "]";
        return out;
    });
    EXPECT_EQ(seen, "user named; folder found; read-only folder [Permission denied] missing log [] appended 0; "
                    "read-only log [Permission denied] folder []; fifo [not a regular file]");
}

// The log is made with the umask's mode, and a link of its name is refused.
TEST_F(LogFile, TheLogTakesTheUmasksModeAndNoLink) {
    for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
        // The umask acts only when a file is created, so the log of the previous round has to go
        // first.
        unlink("CLAYV.LOG");
        mode_t before = umask(mask);
        EXPECT_TRUE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "line"));
        umask(before);
        struct stat info;
        ASSERT_EQ(stat("CLAYV.LOG", &info), 0);
        // The expected modes are 0644, 0664 and 0600 for the masks 022, 002 and 077.
        EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
    }
    unlink("CLAYV.LOG");
    write("elsewhere", "theirs\n");
    ASSERT_EQ(symlink("elsewhere", "CLAYV.LOG"), 0);
    EXPECT_FALSE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "line"));
    EXPECT_EQ(read("elsewhere"), "theirs\n");
}

// A write cut short (here by a file size limit, as a full disk cuts it)
// leaves no piece of the line for the next one to be glued to.
TEST_F(LogFile, AShortWriteLeavesNoPieceOfALine) {
    write("CLAYV.LOG", "first\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ would kill the child at the limit. Ignored, it lets the write return
        // short or fail, which is the case under test.
        signal(SIGXFSZ, SIG_IGN);
        // "first\n" takes 6 of the 20 bytes, leaving room for 14 of the 36-character line. Only
        // the child is limited, so the parent can append again later.
        struct rlimit limit = {20, 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool written = logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "a line far longer than the room left");
        _exit(written ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut line was reported written";
    EXPECT_TRUE(logFileAppend("CLAYV.LOG", "CLAYV.OLD", 1000, "next"));
    EXPECT_EQ(read("CLAYV.LOG"), "first\nnext\n");
}

// Several processes appending at once, with roll-overs among them: every
// line in both files is whole, each writer's lines keep their order, and
// the current file stays within its size and one line.
TEST_F(LogFile, LinesOfManyWritersNeverMixAcrossRollOvers) {
    const int writers = 8;
    const int perWriter = 400;
    const int64_t maxBytes = 16 * 1024;
    for (int w = 0; w < writers; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int n = 0; n < perWriter; ++n) {
                std::string line = "writer " + std::to_string(w) + " line " + std::to_string(n) + " " +
                                   std::string(static_cast<size_t>(40 + n % 50), 'a' + static_cast<char>(w));
                logFileAppend("CLAYV.LOG", "CLAYV.OLD", maxBytes, line);
            }
            _exit(0);
        }
    }
    for (int w = 0; w < writers; ++w) {
        int status = 0;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string current = read("CLAYV.LOG");
    // The 200 bytes of slack cover the longest line, 108 bytes, written when the file was just
    // under its limit.
    EXPECT_LE(static_cast<int64_t>(current.size()), maxBytes + 200);
    for (const char* name : {"CLAYV.OLD", "CLAYV.LOG"}) {
        std::string text = read(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.back(), '\n') << name;
        // Starts afresh for each file. Numbers must rise but may skip, and may start above 0,
        // since earlier roll-overs have replaced older lines.
        std::vector<int> lastInFile(writers, -1);
        for (const std::string& line : linesOf(text)) {
            int w = -1, n = -1;
            // The longest run of letters is 89, and %127s leaves a byte for the closing zero.
            char tail[128] = {};
            ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d %127s", &w, &n, tail), 3) << line;
            ASSERT_TRUE(w >= 0 && w < writers) << line;
            EXPECT_EQ(std::string(tail), std::string(static_cast<size_t>(40 + n % 50), 'a' + static_cast<char>(w)))
                << line;
            EXPECT_GT(n, lastInFile[w]) << line;
            lastInFile[w] = n;
        }
    }
}

TEST(LogDateTime, IsTheLocalDateAndTime) {
    LogDateTime now;
    logDateTimeNow(now);
    time_t t = time(nullptr);
    struct tm given = {};
    // struct tm counts years from 1900 and months from 0.
    given.tm_year = now.year - 1900;
    given.tm_mon = now.month - 1;
    given.tm_mday = now.day;
    given.tm_hour = now.hour;
    given.tm_min = now.minute;
    given.tm_sec = now.second;
    // A negative value makes mktime work out whether summer time applies. A fixed 0 could shift
    // the result by an hour.
    given.tm_isdst = -1;
    EXPECT_LE(std::abs(static_cast<long>(mktime(&given) - t)), 2L);
}

}  // namespace
