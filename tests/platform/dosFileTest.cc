#include "platform/dosFile.h"
#include "platform/exitChain.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/asNobody.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Each test works in a fresh directory of its own as the working directory.
struct DosFileTest : ::testing::Test {
    // Where the process stood before the test, kept as an absolute path so that TearDown can go
    // back from anywhere.
    std::string home;
    std::string directory;

    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
        home = buffer;
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/dosFileTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        ASSERT_EQ(chdir(directory.c_str()), 0);
    }

    void TearDown() override {
        // A test may have taken write permission from the directory; without it an ordinary user
        // could not delete the entries inside.
        chmod(directory.c_str(), 0755);
        EXPECT_EQ(chdir(home.c_str()), 0);
        std::string command = "rm -rf '" + directory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Creates the file or truncates an old one. Inside the fixture this name hides the system
    // call, which is why the pipe code spells ::write and ::read.
    static void write(const std::string& name, const std::string& contents) {
        std::ofstream(name, std::ios::binary) << contents;
    }

    // A file that cannot be opened reads as an empty string, so a test that must tell missing from
    // empty looks at entries() too.
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    std::string asUnprivileged(const std::function<std::string()>& check) { return asNobody(directory, check); }

    // Names starting with a dot are included, so temporary files show up. A set makes the
    // comparison independent of the order readdir gives.
    static std::set<std::string> entries() {
        std::set<std::string> names;
        DIR* dir = opendir(".");
        while (struct dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
        return names;
    }
};

TEST_F(DosFileTest, NamesAreFoundWhateverTheirCase) {
    write("Ranks.CLV", "line\r\n");
    std::string contents;
    EXPECT_EQ(fileReadAll("RANKS.CLV", contents), 0);
    EXPECT_EQ(contents, "line\r\n");
    EXPECT_TRUE(fileCanRead("ranks.clv"));
    EXPECT_TRUE(fileCanRead("Ranks.CLV"));
}

TEST_F(DosFileTest, MissingFilesAndDirectoriesGiveDosCodes) {
    std::string contents = "kept";
    EXPECT_EQ(fileReadAll("NOTHERE.TXT", contents), fileErrorNotFound);
    EXPECT_EQ(contents, "kept");
    EXPECT_FALSE(fileCanRead("NOTHERE.TXT"));

    ASSERT_EQ(mkdir("Data", 0755), 0);
    EXPECT_FALSE(fileCanRead("DATA"));
    EXPECT_FALSE(fileCanRead("Data"));

    // A regular file used as a directory gives a different code from a name that is simply
    // missing.
    write("plain", "x");
    EXPECT_EQ(fileReadAll("plain/inside", contents), fileErrorPathNotFound);
}

TEST_F(DosFileTest, UnreadableFileIsAccessDenied) {
    std::string seen = asUnprivileged([] {
        // Written inside the child, so the file belongs to the user who then takes its permissions
        // away; mode 0 shuts out the owner as well.
        write("SECRET.TXT", "x");
        if (chmod("SECRET.TXT", 0) != 0) return std::string("<chmod failed>");
        std::string contents;
        return "read " + std::to_string(fileReadAll("secret.txt", contents)) + ", can read " +
               std::to_string(fileCanRead("SECRET.TXT"));
    });
    EXPECT_EQ(seen, "read " + std::to_string(fileErrorAccessDenied) + ", can read 0");
}

TEST_F(DosFileTest, ReplaceCreatesANewFileUnderTheGivenName) {
    EXPECT_EQ(fileReplace("New.Txt", "hello"), 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"New.Txt"}));
    EXPECT_EQ(read("New.Txt"), "hello");
}

TEST_F(DosFileTest, ReplaceKeepsTheExistingNameAndPermissions) {
    // The old text is the longer one, so a write over it without truncation would leave a visible
    // tail.
    write("Ranks.CLV", "old contents, longer than the new");
    // A mode unlike the usual 0644 of a new file, so a replacement that did not copy the old
    // permissions would be noticed.
    ASSERT_EQ(chmod("Ranks.CLV", 0640), 0);
    EXPECT_EQ(fileReplace("RANKS.CLV", "new"), 0);
    EXPECT_EQ(entries(), (std::set<std::string>{"Ranks.CLV"}));
    EXPECT_EQ(read("Ranks.CLV"), "new");
    struct stat info;
    ASSERT_EQ(stat("Ranks.CLV", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A replacement never takes a set-id bit from the file it replaces, and a
// symbolic link at the name lends the new file neither its target's owner
// nor its mode: the link is replaced by a file of the door's own.
TEST_F(DosFileTest, AReplacementHasNoSetIdBitAndNothingOfALinksTarget) {
    write("target", "untouched");
    // A change of owner clears the set-id bits: the owner first.
    if (geteuid() == 0) {
        ASSERT_EQ(chown("target", 4321, 4321), 0);
    }
    ASSERT_EQ(chmod("target", 06755), 0);
    ASSERT_EQ(symlink("target", "RANKS.HTM"), 0);
    EXPECT_EQ(fileReplace("RANKS.HTM", "page"), 0);
    struct stat info;
    ASSERT_EQ(lstat("RANKS.HTM", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07000, 0u);
    EXPECT_EQ(info.st_uid, geteuid());
    EXPECT_EQ(read("RANKS.HTM"), "page");
    EXPECT_EQ(read("target"), "untouched");

    write("RANKS.JSON", "old");
    ASSERT_EQ(chmod("RANKS.JSON", 06750), 0);
    EXPECT_EQ(fileReplace("RANKS.JSON", "new"), 0);
    ASSERT_EQ(stat("RANKS.JSON", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
}

// Root's command in a door folder (a bulletin, a reset) leaves the lock and
// the files it made to the folder's owner, whose saves then go on: here the
// owner is nobody, and a lock root made before this rule is handed over too.
TEST_F(DosFileTest, FilesRootMakesInAFolderOfAnotherUserAreThatUsers) {
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(directory.c_str(), nobody, nobody), 0);
    }
    FileLock lock = {};
    ASSERT_EQ(fileLock("RANKS.CLV", lock), 0);
    EXPECT_EQ(fileReplace("RANKS.ASC", "bulletin"), 0);
    EXPECT_EQ(fileReplace("FAME.CLV", "fame"), 0);
    fileUnlock(lock);
    // A lock root made before (0600) is handed over at root's next lock.
    int old = ::open("FAME.CLV.LCK", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(old, 0);
    close(old);
    ASSERT_EQ(fileLock("FAME.CLV", lock), 0);
    fileUnlock(lock);
    std::string report = asUnprivileged([] {
        FileLock mine = {};
        std::string text = "lock " + std::to_string(fileLock("RANKS.CLV", mine));
        text += " save " + std::to_string(fileReplace("RANKS.CLV", "saved"));
        fileUnlock(mine);
        text += " bulletin " + std::to_string(fileReplace("RANKS.ASC", "again"));
        text += " old lock " + std::to_string(fileLock("FAME.CLV", mine));
        fileUnlock(mine);
        return text;
    });
    EXPECT_EQ(report, "lock 0 save 0 bulletin 0 old lock 0");
    EXPECT_EQ(read("RANKS.CLV"), "saved");
    struct stat info;
    ASSERT_EQ(stat("FAME.CLV", &info), 0);
    if (geteuid() == 0) {
        EXPECT_EQ(info.st_uid, nobody);
    }
}

TEST_F(DosFileTest, ReplaceWritesLargeContentsWhole) {
    std::string big;
    // The letters repeat every 26 bytes, so a misplaced block shows: byte 4096 is 'a' + 14, an
    // 'o', where a block wrongly started again would have an 'a'.
    for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + i % 26);
    EXPECT_EQ(fileReplace("BIG.DAT", big), 0);
    EXPECT_EQ(read("BIG.DAT"), big);
}

TEST_F(DosFileTest, AFailedReplaceLeavesTheOldFileAndNoTrace) {
    write("RANKS.CLV", "old");
    // Something that is no file of ours sits where the new file would be
    // written: the replacement cannot be made.
    std::string temp = ".RANKS.CLV." + std::to_string(getpid()) + ".tmp";
    // A directory cannot be unlinked like a stale file, so it blocks the temporary name even for
    // root.
    ASSERT_EQ(mkdir(temp.c_str(), 0755), 0);
    // The name is given in lower case while the obstacle carries the spelling on disk: the
    // temporary name is built from the file that was found.
    EXPECT_EQ(fileReplace("ranks.clv", "new"), fileErrorWrite);
    EXPECT_EQ(read("RANKS.CLV"), "old");
    EXPECT_EQ(entries(), (std::set<std::string>{"RANKS.CLV", temp}));
}

TEST_F(DosFileTest, ReplaceInAReadOnlyDirectoryIsRefusedAndKeepsTheOldFile) {
    std::string seen = asUnprivileged([] {
        write("RANKS.CLV", "old");
        // The old file itself stays writable; what is forbidden is making or renaming entries in
        // the directory, which a replacement needs.
        if (chmod(".", 0555) != 0) return std::string("<chmod failed>");
        int result = fileReplace("RANKS.CLV", "new");
        chmod(".", 0755);
        return "replace " + std::to_string(result);
    });
    EXPECT_EQ(seen, "replace " + std::to_string(fileErrorAccessDenied));
    EXPECT_EQ(read("RANKS.CLV"), "old");
    EXPECT_EQ(entries(), (std::set<std::string>{"RANKS.CLV"}));
}

TEST_F(DosFileTest, ReplaceIntoAMissingDirectoryFailsAndCreatesNothing) {
    EXPECT_EQ(fileReplace("gone/RANKS.CLV", "new"), fileErrorNotFound);
    EXPECT_TRUE(entries().empty());
}

TEST_F(DosFileTest, ATempFileLeftByAnEarlierProcessIsNoObstacle) {
    write("RANKS.CLV", "old");
    // Carries this process's own number, as when the system has given an earlier process's number
    // out again.
    std::string temp = ".RANKS.CLV." + std::to_string(getpid()) + ".tmp";
    write(temp, "stale");
    EXPECT_EQ(fileReplace("RANKS.CLV", "new"), 0);
    EXPECT_EQ(read("RANKS.CLV"), "new");
    EXPECT_EQ(entries(), (std::set<std::string>{"RANKS.CLV"}));
}

// What is not a regular file is refused at once, whatever it is and however
// it is reached; nothing is read, and a FIFO with no writer never waits.
TEST_F(DosFileTest, SpecialFilesAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo("FIFO.CTL", 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", "ZERO.SYS"), 0);
    ASSERT_EQ(symlink("FIFO.CTL", "LINKED.DEF"), 0);
    ASSERT_EQ(mkdir("FOLDER.SYS", 0755), 0);
    // Exact and differing case, a device and a FIFO behind links, and a directory. A plain open of
    // the FIFO for reading would wait for a writer, and /dev/zero has no end, so a missing check
    // could hang the test instead of failing it.
    for (const char* name : {"FIFO.CTL", "fifo.ctl", "ZERO.SYS", "LINKED.DEF", "FOLDER.SYS"}) {
        std::string contents = "kept";
        EXPECT_EQ(fileReadAll(name, contents), fileErrorNotAFile) << name;
        EXPECT_EQ(contents, "kept") << name;
        EXPECT_EQ(fileOpenError(name), fileErrorNotAFile) << name;
        EXPECT_FALSE(fileCanRead(name)) << name;
    }
    EXPECT_EQ(fileOpenError("NOTHERE.TXT"), fileErrorNotFound);
    write("REAL.TXT", "x");
    EXPECT_EQ(fileOpenError("real.txt"), 0);
}

TEST_F(DosFileTest, AFileOverItsCapIsRefusedWholeAndOneAtItIsRead) {
    // The cap is inclusive: 1000 bytes are read, 1001 are refused with the caller's string left as
    // it was.
    const size_t cap = 1000;
    write("AT.CAP", std::string(cap, 'a'));
    write("OVER.CAP", std::string(cap + 1, 'b'));
    std::string contents = "kept";
    EXPECT_EQ(fileReadAll("OVER.CAP", contents, cap), fileErrorTooBig);
    EXPECT_EQ(contents, "kept");
    EXPECT_EQ(fileReadAll("AT.CAP", contents, cap), 0);
    EXPECT_EQ(contents, std::string(cap, 'a'));
    // The text files' own cap when none is given.
    write("BIG.SYS", std::string(fileTextMaxBytes + 1, 'c'));
    EXPECT_EQ(fileReadAll("BIG.SYS", contents), fileErrorTooBig);
    EXPECT_EQ(contents, std::string(cap, 'a'));
}

// The files the door makes are never reached through a link: a lock file or
// a temporary file that is a symbolic link leaves its target alone.
TEST_F(DosFileTest, FilesTheDoorMakesAreNotFollowedThroughLinks) {
    write("target", "untouched");
    ASSERT_EQ(symlink("target", "RANKS.CLV.LCK"), 0);
    FileLock lock = {};
    EXPECT_EQ(fileLock("RANKS.CLV", lock), fileErrorNotAFile);
    // A handle of 0 means no lock is held; a refused lock must leave it so.
    EXPECT_EQ(lock.handle, 0);
    ASSERT_EQ(unlink("RANKS.CLV.LCK"), 0);
    ASSERT_EQ(mkfifo("RANKS.CLV.LCK", 0644), 0);
    EXPECT_EQ(fileLock("RANKS.CLV", lock), fileErrorNotAFile);
    std::string temp = ".RANKS.CLV." + std::to_string(getpid()) + ".tmp";
    ASSERT_EQ(symlink("target", temp.c_str()), 0);
    // A link where the temporary file goes is taken as left behind and
    // removed, never written through.
    EXPECT_EQ(fileReplace("RANKS.CLV", "new"), 0);
    EXPECT_EQ(read("target"), "untouched");
    EXPECT_EQ(read("RANKS.CLV"), "new");
}

// Waits up to timeoutMs for a byte on fd.
bool byteArrives(int fd, int timeoutMs) {
    struct pollfd ready = {fd, POLLIN, 0};
    // poll also returns 1 when the other end has closed without writing, so callers go on to read
    // and check that one byte really came.
    return poll(&ready, 1, timeoutMs) == 1;
}

TEST_F(DosFileTest, TheLockExcludesASecondProcessUntilReleased) {
    FileLock lock = {};
    ASSERT_EQ(fileLock("RANKS.CLV", lock), 0);
    // Above the standard descriptors, and so distinct from the 0 that marks a released lock.
    EXPECT_GT(lock.handle, 2);

    int acquired[2];
    ASSERT_EQ(pipe(acquired), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acquired[0]);
        close(lock.handle);  // the parent's lock is the parent's
        FileLock mine = {};
        int result = fileLock("RANKS.CLV", mine);
        // Sent after fileLock has returned, so the moment the byte arrives tells the parent when
        // the wait ended.
        char done = result == 0 ? 'L' : 'E';
        _exit(::write(acquired[1], &done, 1) == 1 ? 0 : 1);
    }
    close(acquired[1]);
    // Silence for 300 ms is taken as the child still waiting; the 10 seconds after the release are
    // just an upper bound.
    EXPECT_FALSE(byteArrives(acquired[0], 300)) << "the second process got the lock while it was held";
    fileUnlock(lock);
    EXPECT_EQ(lock.handle, 0);
    ASSERT_TRUE(byteArrives(acquired[0], 10000));
    char done = 0;
    EXPECT_EQ(::read(acquired[0], &done, 1), 1);
    EXPECT_EQ(done, 'L');
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(acquired[0]);
    EXPECT_EQ(entries(), (std::set<std::string>{"RANKS.CLV.LCK"})) << "the lock is kept on a file of its own";
}

// Forks a node with the door's signals that is about to wait for the lock
// the parent holds (heldHandle): 0 in the child, which reports on
// report[1]; the child's pid in the parent, once the child is ready.
static pid_t forkLockWaiter(int heldHandle, int report[2]) {
    if (pipe(report) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(heldHandle);
        exitChainStart();
        char ready = 'W';
        if (::write(report[1], &ready, 1) != 1) _exit(1);
        return 0;
    }
    close(report[1]);
    char ready = 0;
    if (child < 0 || !byteArrives(report[0], 10000) || ::read(report[0], &ready, 1) != 1) return -1;
    return child;
}

// A node waiting for the lock sleeps in the kernel's queue for it; a
// SIGTERM meanwhile still ends it (through the exit chain, with its code)
// while the lock stays held, and a node that got the lock after a wait has
// the signals' handlers and no timer as before it.
TEST_F(DosFileTest, ANodeWaitingForTheLockEndsOnSigtermAndGivesBackItsTimer) {
    FileLock lock = {};
    ASSERT_EQ(fileLock("RANKS.CLV", lock), 0);
    int waiting[2];
    pid_t child = forkLockWaiter(lock.handle, waiting);
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLock mine = {};
        fileLock("RANKS.CLV", mine);
        _exit(2);  // never reached while the parent holds the lock
    }
    // Long enough for the child to be in its wait, not at its first try.
    EXPECT_FALSE(byteArrives(waiting[0], 300));
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    close(waiting[0]);

    // A node that waited and got the lock has its signals' handlers as
    // before (resuming calls) and no timer left running.
    int got[2];
    pid_t waiter = forkLockWaiter(lock.handle, got);
    ASSERT_GE(waiter, 0);
    if (waiter == 0) {
        FileLock mine = {};
        if (fileLock("RANKS.CLV", mine) != 0) _exit(1);
        struct itimerval left = {};
        getitimer(ITIMER_REAL, &left);
        struct sigaction term = {}, alarm = {};
        sigaction(SIGTERM, nullptr, &term);
        sigaction(SIGALRM, nullptr, &alarm);
        char report = 'L';
        if (left.it_value.tv_sec != 0 || left.it_value.tv_usec != 0 || left.it_interval.tv_sec != 0 ||
            left.it_interval.tv_usec != 0)
            report = 'T';
        else if (!(term.sa_flags & SA_RESTART))
            report = 'R';
        else if (alarm.sa_handler != SIG_DFL)
            report = 'A';
        _exit(::write(got[1], &report, 1) == 1 ? 0 : 1);
    }
    EXPECT_FALSE(byteArrives(got[0], 300)) << "the lock was had while held";
    fileUnlock(lock);
    ASSERT_TRUE(byteArrives(got[0], 10000));
    char report = 0;
    ASSERT_EQ(::read(got[0], &report, 1), 1);
    EXPECT_EQ(report, 'L') << "T: a timer left running; R: SIGTERM's handler no longer resumes calls; "
                              "A: the alarm's handler not given back";
    ASSERT_EQ(waitpid(waiter, &status, 0), waiter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(got[0]);
}

TEST_F(DosFileTest, TheLockOfAKilledHolderIsReleased) {
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(held[0]);
        FileLock mine = {};
        char done = fileLock("RANKS.CLV", mine) == 0 ? 'L' : 'E';
        if (::write(held[1], &done, 1) != 1) _exit(1);
        // Keeps the lock held until the parent kills the process, so no unlocking code of its own
        // runs.
        pause();
        _exit(0);
    }
    close(held[1]);
    ASSERT_TRUE(byteArrives(held[0], 10000));
    char done = 0;
    ASSERT_EQ(::read(held[0], &done, 1), 1);
    ASSERT_EQ(done, 'L');
    // While the child holds it, a try from here fails; once it is killed, the
    // lock is had at once.
    int probe = ::open("RANKS.CLV.LCK", O_RDWR);
    ASSERT_GE(probe, 0);
    // Zeroed, the start and length cover the file from its beginning to its end, however long it
    // is.
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    // F_SETLK fails at once where F_SETLKW would wait. The probe has to come from a process other
    // than the holder, since record locks do not conflict within one process.
    EXPECT_EQ(fcntl(probe, F_SETLK, &whole), -1);
    // Closed before this process takes the lock: closing any descriptor of a file drops the record
    // locks the process has on it.
    close(probe);
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure it is gone, its descriptors closed and its lock with them,
    // before the next attempt. The lock file it leaves behind does not count as a lock.
    waitpid(child, &status, 0);
    close(held[0]);
    FileLock lock = {};
    ASSERT_EQ(fileLock("RANKS.CLV", lock), 0);
    fileUnlock(lock);
}

}  // namespace

TEST_F(DosFileTest, LeftoversOfInterruptedReplacementsAreSweptAway) {
    write("Ranks.CLV", "old\r\n");
    write(".Ranks.CLV.12345.tmp", "half a save");
    write(".Ranks.CLV.999.tmp", "another");
    write(".OTHER.12345.tmp", "not ours");
    write("Ranks.CLV.12345.tmp", "no leading dot");
    // The name is again given in another case than on disk. Both numbered leftovers of this file
    // go, whatever the number; another file's leftover and a name without the leading dot stay.
    fileRemoveLeftovers("RANKS.CLV");
    EXPECT_EQ(entries(), (std::set<std::string>{"Ranks.CLV", ".OTHER.12345.tmp", "Ranks.CLV.12345.tmp"}));
    EXPECT_EQ(read("Ranks.CLV"), "old\r\n");
}

namespace {

// A save's names looked up in one listing: found in their case, leftovers
// swept, a file it creates found by the next lookup of the same listing.
TEST_F(DosFileTest, OneListingServesEveryLookupOfASave) {
    write("ranks.clv", "old\r\n");
    write(".ranks.clv.12345.tmp", "half a save");
    write(".OTHER.12345.tmp", "not ours");
    write("Ranks.Asc", "old bulletin");
    ASSERT_EQ(mkdir("RANKS.ANS", 0755), 0);
    ASSERT_EQ(symlink("ranks.clv", "link.clv"), 0);
    FolderListing folder;
    ASSERT_EQ(folderList(folder), 0);
    ASSERT_TRUE(folder.listed);
    std::map<std::string, bool> regular;
    for (const FolderEntry& entry : folder.entries) regular[entry.name] = entry.regular;
    EXPECT_EQ(regular, (std::map<std::string, bool>{{"ranks.clv", true},
                                                    {".ranks.clv.12345.tmp", true},
                                                    {".OTHER.12345.tmp", true},
                                                    {"Ranks.Asc", true},
                                                    {"RANKS.ANS", false},
                                                    {"link.clv", true}}));

    fileRemoveLeftovers(folder, "RANKS.CLV");
    std::string contents;
    EXPECT_EQ(fileReadAll(folder, "RANKS.CLV", contents), 0);
    EXPECT_EQ(contents, "old\r\n");
    EXPECT_TRUE(fileCanRead(folder, "RANKS.ASC"));
    EXPECT_EQ(fileOpenError(folder, "ranks.ans"), fileErrorNotAFile);
    EXPECT_EQ(fileOpenError(folder, "FAME.CLV"), fileErrorNotFound);
    EXPECT_EQ(fileReplace(folder, "RANKS.CLV", "new\r\n"), 0);
    EXPECT_EQ(fileReplace(folder, "FAME.CLV", "fame\r\n"), 0);
    EXPECT_EQ(fileReadAll(folder, "fame.clv", contents), 0);
    EXPECT_EQ(contents, "fame\r\n");
    EXPECT_EQ(entries(), (std::set<std::string>{"ranks.clv", ".OTHER.12345.tmp", "Ranks.Asc", "RANKS.ANS", "link.clv",
                                                "FAME.CLV"}));
    EXPECT_EQ(read("ranks.clv"), "new\r\n");

    // Names there as given need no listing; the first that is not takes it.
    FolderListing lazy;
    EXPECT_EQ(fileReadAll(lazy, "ranks.clv", contents), 0);
    EXPECT_FALSE(lazy.listed);
    EXPECT_EQ(fileReadAll(lazy, "Ranks.Clv", contents), 0);
    EXPECT_EQ(contents, "new\r\n");
    EXPECT_TRUE(lazy.listed);
}

}  // namespace
