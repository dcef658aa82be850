// The README's host recipes followed as written: the wrapper it gives is
// taken from the README itself, installed as a sysop would, and started as
// the host starts it with the host's own drop file.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/doorHost.h"
#include "tests/host/hostFiles.h"

namespace {

std::string sourceFile(const std::string& name) {
    std::ifstream in(std::string(SHARE_DIR) + "/../" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's indented block (four blanks) that holds `mark`, without its
// indent; empty when there is none.
std::string readmeBlock(const std::string& mark) {
    std::istringstream readme(sourceFile("README.md"));
    std::string line, block;
    bool found = false;
    while (std::getline(readme, line)) {
        if (line.rfind("    ", 0) == 0) {
            block += line.substr(4) + "\n";
            if (line.find(mark) != std::string::npos) found = true;
            continue;
        }
        if (found) return block;
        block.clear();
    }
    return found ? block : "";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

class ReadmeRecipes : public ::testing::Test {
protected:
    void TearDown() override {
        hostClose(run.proc);
        if (!root.empty()) hostRemoveTree(root);
    }
    DoorRun run;
    std::string root;   // stands for / in the README's paths
};

// Envy: its door32.sys in <temp path>/<node>/, the wrapper run from Envy's
// folder with the node as its one argument, the caller on a raw
// pseudo-terminal that is the controlling terminal, standard error the
// host's console. A whole game is played and saved.
TEST_F(ReadmeRecipes, EnvysWrapperPlaysAWholeGameFromEnvysDropFile) {
    std::string wrapper = readmeBlock("tmp/$1/door32.sys");
    ASSERT_NE(wrapper.find("#!/bin/sh\n"), std::string::npos) << "no Envy wrapper in the README";
    EXPECT_EQ(std::count(wrapper.begin(), wrapper.end(), '\n'), 5) << wrapper;

    root = hostTempDir();
    ASSERT_FALSE(root.empty());
    std::string bbs = root + "/bbs/envy", door = root + "/bbs/doors/clayv";
    ASSERT_EQ(system(("mkdir -p '" + bbs + "/tmp/1' '" + door + "'").c_str()), 0);
    // The door folder as the quick start makes it.
    hostWriteFile(door, "CLAYV.CTL", sourceFile("share/CLAYV.CTL"));
    hostWriteFile(door, "RANKS.CLV", "");
    ASSERT_EQ(symlink(RANGEDOOR_PATH, (door + "/rangedoor").c_str()), 0);
    replaceAll(wrapper, "/bbs/", root + "/bbs/");
    hostWriteFile(door, "clayv-envy.sh", wrapper);
    ASSERT_EQ(chmod((door + "/clayv-envy.sh").c_str(), 0755), 0);
    hostWriteFile(bbs + "/tmp/1", "door32.sys", sourceFile("tests/fixtures/envy-0.1/door32.sys"));

    HostDoorStart start;
    start.args = {door + "/clayv-envy.sh", "1"};
    start.dir = bbs;
    start.caller = HostLine::pty;
    start.callerRaw = true;
    start.control = HostControl::caller;
    start.errorToLog = true;
    ASSERT_TRUE(hostStart(run.proc, start));

    PlayState state;
    ASSERT_TRUE(playOn(run, state, PlayPlan{}, 120000)) << run.proc.caller.bytes;
    EXPECT_EQ(runWaitExit(run, 10000), 0);
    EXPECT_EQ(state.games, 1);

    std::string log = hostReadFile(door, "CLAYV.LOG");
    EXPECT_NE(log.find("start: CALAMITY, drop file " + bbs + "/tmp/1/door32.sys, line stdio pty"), std::string::npos)
        << log;
    EXPECT_NE(log.find("end: farewell, exit code 0"), std::string::npos) << log;
    std::vector<RankLine> ranks;
    ASSERT_TRUE(rankFileParse(hostReadFile(door, "RANKS.CLV"), ranks));
    ASSERT_EQ(ranks.size(), 1u);
    EXPECT_EQ(ranks[0].name, "Calamity ");   // door32.sys's alias, "calamity", as the rankings keep names
    // Nothing of the door's went to the host's console.
    EXPECT_EQ(hostDoorLog(run.proc), "");
}

// ENiGMA½'s socket mode: the host listens on {srvPort} and the README's
// wrapper makes the door connect back, with the host's door32.sys; the game
// comes over that connection, and the caller's hang-up (the host closing it)
// ends the door.
TEST_F(ReadmeRecipes, EnigmasSocketWrapperConnectsBackToTheHostsPort) {
    std::string wrapper = readmeBlock("CLAYV_LINE=tcp:127.0.0.1:$2");
    ASSERT_NE(wrapper.find("#!/bin/sh\n"), std::string::npos) << "no socket wrapper in the README";

    root = hostTempDir();
    ASSERT_FALSE(root.empty());
    std::string drop = root + "/enigma-bbs/drop/node1", door = root + "/bbs/doors/clayv";
    ASSERT_EQ(system(("mkdir -p '" + drop + "' '" + door + "'").c_str()), 0);
    hostWriteFile(door, "CLAYV.CTL", sourceFile("share/CLAYV.CTL"));
    hostWriteFile(door, "RANKS.CLV", "");
    ASSERT_EQ(symlink(RANGEDOOR_PATH, (door + "/rangedoor").c_str()), 0);
    replaceAll(wrapper, "/bbs/", root + "/bbs/");
    hostWriteFile(door, "clayv-socket.sh", wrapper);
    ASSERT_EQ(chmod((door + "/clayv-socket.sh").c_str(), 0755), 0);
    hostWriteFile(drop, "door32.sys", sourceFile("tests/fixtures/enigma-0.5/door32.sys"));

    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    // As ENiGMA½ starts it: a pseudo-terminal whose output nobody reads.
    HostDoorStart start;
    start.args = {door + "/clayv-socket.sh", "1", std::to_string(ntohs(address.sin_port)), drop + "/door32.sys"};
    start.dir = door;
    start.caller = HostLine::pty;
    start.control = HostControl::caller;
    start.errorToLog = true;
    ASSERT_TRUE(hostStart(run.proc, start));
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 10000), 1) << "the door never connected back";
    int line = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
    ASSERT_GE(line, 0);
    std::string seen;
    int64_t giveUp = hostNowUs() + 15000000;
    while (seen.find("welcomes you to") == std::string::npos && hostNowUs() < giveUp) {
        pollfd readable{line, POLLIN, 0};
        if (poll(&readable, 1, 100) != 1) continue;
        char buffer[4096];
        ssize_t got = read(line, buffer, sizeof buffer);
        if (got <= 0) break;
        seen.append(buffer, size_t(got));
    }
    EXPECT_NE(seen.find("welcomes you to"), std::string::npos) << seen;
    close(line);
    EXPECT_EQ(runWaitExit(run, 10000), 0);

    std::string log = hostReadFile(door, "CLAYV.LOG");
    EXPECT_NE(log.find("start: SYS OP, drop file " + drop + "/door32.sys, line descriptor "), std::string::npos) << log;
    EXPECT_NE(log.find(" socket, 546 minutes"), std::string::npos) << log;
    EXPECT_NE(log.find("end: carrier dropped, exit code 0"), std::string::npos) << log;
}

// The quick start's one install line holds every Debian package the
// programs' build asks pkg-config for (libfoo is Debian's libfoo-dev), so
// that `make install` on a clean machine gets past its configure step.
TEST(ReadmeQuickStart, TheInstallLineNamesEveryLibraryTheProgramsNeed) {
    std::string install = readmeBlock("apt-get install");
    ASSERT_FALSE(install.empty());
    std::istringstream build(sourceFile("CMakeLists.txt"));
    std::string line;
    int libraries = 0;
    while (std::getline(build, line)) {
        if (line.rfind("pkg_check_modules(", 0) != 0 || line.find("REQUIRED") == std::string::npos) continue;
        std::istringstream words(line.substr(line.find('(') + 1));
        std::string word, module;
        while (words >> word) module = word;  // the last word: the module, then ")"
        module = module.substr(0, module.find(')'));
        ++libraries;
        EXPECT_NE(install.find(" " + module + "-dev"), std::string::npos) << module << " is not in:\n" << install;
    }
    EXPECT_GT(libraries, 0);
}

}  // namespace
