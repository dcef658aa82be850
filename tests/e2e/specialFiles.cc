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

}  // namespace
