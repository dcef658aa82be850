// Files that are not what the door expects, as a careless host or an odd
// door folder leaves them: a FIFO, a link to a device, a file far too big.
// Each start ends at once, saying which file and what is wrong with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

namespace {

const std::vector<std::string> control = {"BBSTYPE RBBS", "COMPORT 1", "STATUS ON"};

std::string dorinfo() {
    return hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", "JOHN", "DOE", "SOMEWHERE", "1",
                        "100", "60"});
}

struct SpecialFiles : ::testing::Test {
    std::string dir;
    HostDoor door;
    void SetUp() override {
        dir = hostDoorFolder(control);
        ASSERT_FALSE(dir.empty());
        hostWriteFile(dir, "DORINFO1.DEF", dorinfo());
    }
    void TearDown() override {
        hostClose(door);
        hostRemoveTree(dir);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    void replaceWithFifo(const std::string& name) {
        unlink(path(name).c_str());
        ASSERT_EQ(mkfifo(path(name).c_str(), 0644), 0);
    }
    // The door as a host in socket mode starts it, with these arguments.
    bool start(const std::vector<std::string>& args) {
        std::vector<std::string> command = {RANGEDOOR_PATH};
        command.insert(command.end(), args.begin(), args.end());
        return hostStart(door, hostHeadless(command, dir));
    }
    std::string log() { return hostReadFile(dir, "CLAYV.LOG"); }
};

TEST_F(SpecialFiles, AStartOnAFileThatIsNoRegularFileEndsAtOnceNamingIt) {
    const struct {
        const char* name;
        std::function<void(SpecialFiles&)> prepare;
        const char* logged;
        int exitCode;   // -1: not checked here
    } cases[] = {
        {"FIFO control file", [](SpecialFiles& t) { t.replaceWithFifo("CLAYV.CTL"); },
         "error: CLAYV.CTL: not a regular file (error 110)", 12},
        {"FIFO drop file", [](SpecialFiles& t) { t.replaceWithFifo("DORINFO1.DEF"); },
         "error: DORINFO1.DEF: cannot be opened, not a regular file (error 110)", -1},
        {"drop file linked to /dev/zero",
         [](SpecialFiles& t) {
             unlink(t.path("DORINFO1.DEF").c_str());
             ASSERT_EQ(symlink("/dev/zero", t.path("DORINFO1.DEF").c_str()), 0);
         },
         "error: DORINFO1.DEF: cannot be opened, not a regular file (error 110)", -1},
        {"drop file of 100 MB",
         [](SpecialFiles& t) { ASSERT_EQ(truncate(t.path("DORINFO1.DEF").c_str(), 100 << 20), 0); },
         "error: DORINFO1.DEF: too big (error 111)", -1},
        {"control file of 1 MB",
         [](SpecialFiles& t) { ASSERT_EQ(truncate(t.path("CLAYV.CTL").c_str(), 1 << 20), 0); },
         "error: CLAYV.CTL: too big (error 111)", 12},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        c.prepare(*this);
        ASSERT_TRUE(start({"1"})) << c.name;
        // A door that read on, or waited for a writer, would still be running.
        int code = hostWaitExit(door, 10000);
        EXPECT_NE(code, -1) << c.name << ": the door was still running";
        if (c.exitCode >= 0) {
            EXPECT_EQ(code, c.exitCode) << c.name;
        }
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.name << "\n" << log();
        EXPECT_EQ(door.caller.bytes.find("any key"), std::string::npos) << c.name;
    }
}

// The rankings file is read after the introduction; a FIFO there ends the
// game with its file error code instead of holding the node.
TEST_F(SpecialFiles, AFifoRankingsFileEndsTheGameAndTheBulletinAtOnce) {
    replaceWithFifo("RANKS.CLV");
    ASSERT_TRUE(start({"/BULLETIN"}));
    EXPECT_EQ(hostWaitExit(door, 5000), 110);

    hostClose(door);
    ASSERT_TRUE(start({"1"}));
    for (int screen = 0; screen < 3; ++screen) {
        ASSERT_TRUE(hostWaitBytes(door, door.caller, "any key to continue", 15000)) << screen;
        size_t seen = door.caller.bytes.size();
        hostPump(door, 100);
        hostSend(door, door.caller, "k");
        if (screen < 2) {
            ASSERT_TRUE(hostWaitUntil(door, 5000, [&] {
                return door.caller.bytes.find("any key to continue", seen) != std::string::npos;
            }));
        }
    }
    EXPECT_EQ(hostWaitExit(door, 10000), 110);
    EXPECT_NE(log().find("error: RANKS.CLV: not a regular file (error 110)"), std::string::npos) << log();
}

// RANKS.CLV linked to a file that is root's alone to read (as /etc/shadow):
// root's /BULLETIN refuses it by its line, and no byte of it reaches the
// log, standard error or the screen.
TEST_F(SpecialFiles, ARankingsFileLinkedToASecretNeverShowsItsBytes) {
    std::string secret = dir + "-secret";
    hostWriteFile("/", secret.substr(1), "root:$6$hashedsecret:19000:0:99999:7:::\n");
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    unlink(path("RANKS.CLV").c_str());
    ASSERT_EQ(symlink(secret.c_str(), path("RANKS.CLV").c_str()), 0);
    ASSERT_TRUE(start({"/BULLETIN"}));
    EXPECT_EQ(hostWaitExit(door, 10000), 106);
    std::string standardError = door.logPath.empty() ? "" : hostReadFile("/", door.logPath.substr(1));
    EXPECT_NE(standardError.find("RANKS.CLV line 1: the score is not a whole number"), std::string::npos)
        << standardError;
    for (const std::string& seen : {log(), standardError, door.caller.bytes}) {
        EXPECT_EQ(seen.find("root:"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("hashedsecret"), std::string::npos) << seen;
    }
    unlink(secret.c_str());
}

// The sysop's commands on a folder that dead writers and odd files left:
// the temporary files of a killed reset are cleaned, each fault is said with
// its code once, and a lock that is a folder is called what it is.
TEST_F(SpecialFiles, SysopCommandsCleanDeadWritersFilesAndSayEachFaultOnce) {
    auto standardError = [this] { return door.logPath.empty() ? "" : hostReadFile("/", door.logPath.substr(1)); };
    hostWriteFile(dir, "RANKS.CLV", "700\r\nCy\r\nChump\r\n");
    hostWriteFile(dir, ".FAME.CLV.4194999.tmp", "half a hall of fame");
    hostWriteFile(dir, ".RANKS.CLV.4194999.tmp", "half a table");
    ASSERT_TRUE(start({"/RESET", "YES"}));
    EXPECT_EQ(hostWaitExit(door, 10000), 0) << standardError();
    EXPECT_FALSE(hostFileExists(dir, ".FAME.CLV.4194999.tmp"));
    EXPECT_FALSE(hostFileExists(dir, ".RANKS.CLV.4194999.tmp"));

    hostClose(door);
    replaceWithFifo("RANKS.CLV");
    ASSERT_TRUE(start({"/RESET", "YES"}));
    EXPECT_EQ(hostWaitExit(door, 10000), 110);
    EXPECT_NE(standardError().find("rangedoor: RANKS.CLV: not a regular file (error 110); nothing was reset\n"),
              std::string::npos)
        << standardError();

    hostClose(door);
    unlink(path("RANKS.CLV").c_str());
    hostWriteFile(dir, "RANKS.CLV", "700\r\nCy\r\nChump\r\n");
    unlink(path("RANKS.CLV.LCK").c_str());
    ASSERT_EQ(mkdir(path("RANKS.CLV.LCK").c_str(), 0755), 0);
    ASSERT_TRUE(start({"/BULLETIN"}));
    EXPECT_EQ(hostWaitExit(door, 10000), 110);
    EXPECT_NE(standardError().find("rangedoor: can't lock the door folder (error 110)"), std::string::npos)
        << standardError();
}

// RANKS.HTM and RANKS.JSON planted as symbolic links to a set-id file of
// another user: root's /BULLETIN replaces each link by a file of the door's
// own, with no set-id bit and nothing of the target's owner, and the target
// stays as it was.
TEST_F(SpecialFiles, ABulletinLinkedToASetIdFileBecomesAFileOfTheDoorsOwn) {
    hostWriteFile(dir, "RANKS.CLV", "700\r\nCy\r\nChump\r\n");
    std::string target = dir + "-target";
    hostWriteFile("/", target.substr(1), "a program");
    // A change of owner clears the set-id bits: the owner first.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), 4321, 4321), 0);
    }
    ASSERT_EQ(chmod(target.c_str(), 06755), 0);
    for (const char* name : {"RANKS.HTM", "RANKS.JSON"}) ASSERT_EQ(symlink(target.c_str(), path(name).c_str()), 0);
    ASSERT_TRUE(start({"/BULLETIN"}));
    EXPECT_EQ(hostWaitExit(door, 10000), 0);
    for (const char* name : {"RANKS.HTM", "RANKS.JSON"}) {
        struct stat info;
        ASSERT_EQ(lstat(path(name).c_str(), &info), 0) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        EXPECT_EQ(info.st_mode & 07000, 0u) << name;
        EXPECT_EQ(info.st_uid, geteuid()) << name;
    }
    EXPECT_NE(hostReadFile(dir, "RANKS.HTM").find("Cy"), std::string::npos);
    EXPECT_EQ(hostReadFile("/", target.substr(1)), "a program");
    struct stat kept;
    ASSERT_EQ(stat(target.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 06755u);
    unlink(target.c_str());
}

}  // namespace
