// The sysop's console of a headless door, through the real programs: the
// door started as a host in socket mode starts it (the caller on a socket
// pair on its standard input and output, no terminal at all), and
// `rangedoor /WATCH n` and `rangedoor /WHO` run by the sysop in the door
// folder, each watcher on a pseudo-terminal of its own read back through the
// terminal emulator.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

const std::vector<std::string> control = {"SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE RBBS",
                                          "COMPORT 1", "STATUS ON", "COLOR1"};
const int stepMs = 15000;

std::string dorinfo(const std::string& first, const std::string& last) {
    return hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", first, last, "SOMEWHERE", "3",
                        "100", "60"});
}

bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A peer on a node's socket written by hand: connects, and speaks the frames
// as raw bytes.
int connectNode(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::string frame(char type, const std::string& payload) {
    std::string out(1, type);
    out += static_cast<char>(payload.size() >> 8);
    out += static_cast<char>(payload.size() & 0xff);
    return out + payload;
}

std::string sizePayload(int rows, int columns) {
    return std::string{static_cast<char>(rows >> 8), static_cast<char>(rows & 0xff), static_cast<char>(columns >> 8),
                       static_cast<char>(columns & 0xff)};
}

struct NodeWatch : ::testing::Test {
    std::string dir;
    HostSession doors[3];
    HostSession watchers[3];

    void SetUp() override {
        dir = hostDoorFolder(control);
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        for (HostSession& w : watchers) hostClose(w);
        for (HostSession& d : doors) hostClose(d);
        hostRemoveTree(dir);
    }

    HostSession& door(int node = 1) { return doors[node - 1]; }

    // The door for node n, headless: the caller on a socket pair, no
    // controlling terminal, standard error to the host's log.
    bool startDoor(int node, const std::string& first = "JOHN", const std::string& last = "DOE") {
        hostWriteFile(dir, "DORINFO" + std::to_string(node) + ".DEF", dorinfo(first, last));
        return hostSessionStart(door(node), hostHeadless({RANGEDOOR_PATH, std::to_string(node)}, dir), hostAnsiCaller);
    }

    // The door for node 1 with a terminal of the host's beside the caller's
    // socket, as a host gives it one that nobody looks at; env added to the
    // door's environment.
    bool startDoorWithHostsTerminal(const std::vector<std::string>& env = {}) {
        hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", "DOE"));
        HostDoorStart start;
        start.args = {RANGEDOOR_PATH, "1"};
        start.dir = dir;
        start.caller = HostLine::socket;
        start.sysop = true;
        start.control = HostControl::sysop;
        start.errorToLog = true;
        start.env = env;
        return hostSessionStart(door(1), start, hostAnsiCaller);
    }

    bool startWatcher(HostSession& w, int node = 1, int rows = 26) {
        return hostStartLocal(w, {RANGEDOOR_PATH, "/WATCH", std::to_string(node)}, dir, rows, 80);
    }
    // Runs `rangedoor /WATCH n` to its end within timeoutMs: its exit code
    // (-1 when it was still running), and what reached its terminal.
    int watchToEnd(int node, std::string& bytes, std::string* screen = nullptr, int timeoutMs = 5000) {
        HostSession& w = watchers[1];
        hostClose(w);
        if (!startWatcher(w, node)) return -2;
        bool ended = watcherEnds(w, timeoutMs);
        bytes = w.proc.caller.bytes;
        if (screen != nullptr) *screen = hostScreenText(w.caller);
        int code = ended ? w.proc.exitCode : -1;
        hostClose(w);
        return code;
    }

    // Reads every program's output until done holds; false after timeoutMs.
    bool until(const std::function<bool()>& done, int timeoutMs = stepMs) {
        long long deadline = hostNowMs() + timeoutMs;
        for (;;) {
            if (done()) return true;
            if (hostNowMs() >= deadline) return false;
            for (HostSession& d : doors) {
                if (d.proc.pid > 0) hostReadWithin(d.proc, 1);
            }
            for (HostSession& w : watchers) {
                if (w.proc.pid > 0) hostReadWithin(w.proc, 1);
            }
        }
    }
    void pumpFor(int ms) {
        long long end = hostNowMs() + ms;
        until([&] { return hostNowMs() >= end; }, ms + 1000);
    }
    bool shows(const HostScreen& screen, const std::string& text, int timeoutMs = stepMs) {
        return until([&] { return hostScreenText(screen).find(text) != std::string::npos; }, timeoutMs);
    }
    // The caller answers a prompt: a moment after it came up the key, again
    // while the screen does not move on to next.
    // Node 1's caller goes through the opening screens and the rankings to
    // the start level's prompt.
    bool toTheLevelPrompt() {
        return press(1, "any key to continue", "k", "This game is a simulation") &&
               press(1, "any key to continue", "k", "The scoring goes as follows") &&
               press(1, "any key to continue", "k", "Hit any key") &&
               press(1, "Hit any key", "k", "What level would you like");
    }
    bool press(int node, const std::string& prompt, const std::string& key, const std::string& next) {
        HostSession& d = door(node);
        if (!shows(d.caller, prompt)) return false;
        pumpFor(60);
        for (int attempt = 0; attempt < 4; ++attempt) {
            hostSend(d, key);
            if (shows(d.caller, next, 2000)) return true;
        }
        return false;
    }
    std::string rows(const HostScreen& screen, int first, int last) {
        std::string text;
        for (int row = first; row <= last; ++row) text += hostScreenRow(screen, row) + "\n";
        return text;
    }
    // The minutes of the time left on a watcher's status line.
    int minutesLeft(const HostScreen& screen) {
        std::string status = hostScreenRow(screen, 25);
        return status.size() > 70 ? std::atoi(status.c_str() + 69) : -1;
    }
    // Runs `rangedoor /WHO` in the folder: its output.
    std::string who() {
        HostSession& w = watchers[2];
        hostClose(w);
        if (!hostStartLocal(w, {RANGEDOOR_PATH, "/WHO"}, dir, 26, 100)) return "<not started>";
        until([&] { return w.proc.exited; }, 10000);
        std::string text = hostScreenText(w.caller);
        hostClose(w);
        return text;
    }
    // The watcher's end, and what it wrote before it (its last message may
    // still wait unread when the end is seen). Bytes the terminal had not
    // passed on yet come later: a test that looks for the last words waits
    // for them (shows) as it waits for any other text.
    bool watcherEnds(HostSession& w, int timeoutMs = 5000) {
        bool ended = until([&] {
            hostReap(w.proc, false);
            return w.proc.exited;
        }, timeoutMs);
        hostReadNow(w.proc);
        return ended;
    }

    // Node 1 at its first prompt with w watching, then its caller hangs up;
    // true once the watcher has ended.
    bool watchedDoorHangsUp(HostSession& w) {
        if (!startDoor(1) || !shows(door().caller, "any key to continue")) return false;
        if (!startWatcher(w) || !shows(w.caller, "Ctrl-] detaches")) return false;
        hostHangUp(door());
        return watcherEnds(w);
    }
};

TEST_F(NodeWatch, AWatcherSeesTheLocalScreenAddsTimeDetachesAndComesBack) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(press(1, "any key to continue", "k", "This game is a simulation"));
    ASSERT_TRUE(shows(door().caller, "any key to continue"));
    EXPECT_TRUE(exists(dir + "/nodes/1.sock"));
    struct stat info;
    ASSERT_EQ(stat((dir + "/nodes").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((dir + "/nodes/1.sock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    HostSession& w = watchers[0];
    ASSERT_TRUE(startWatcher(w));
    ASSERT_TRUE(shows(w.caller, "Ctrl-] detaches")) << hostScreenText(w.caller);
    ASSERT_TRUE(shows(w.caller, "ClayVorantis - Node 1")) << hostScreenText(w.caller);
    // The screen the door keeps for the sysop is the caller's, with the
    // status line below it.
    EXPECT_EQ(rows(w.caller, 1, 24), rows(door().caller, 1, 24));
    EXPECT_EQ(hostScreenRow(w.caller, 25).substr(0, 8), "JOHN DOE");
    int before = minutesLeft(w.caller);
    EXPECT_GE(before, 58);

    // Typing outside a sysop's screen is no key of the caller's.
    hostSend(w, "k\r");
    pumpFor(100);
    hostSend(w, "\x1b[A");
    pumpFor(100);
    hostSend(w, "\x1b[A");
    EXPECT_TRUE(until([&] { return minutesLeft(w.caller) == before + 4; }, 3000)) << hostScreenRow(w.caller, 25);
    // Neither the typing nor the arrows moved the caller's game on.
    EXPECT_TRUE(hostScreenText(door().caller).find("This game is a simulation") != std::string::npos);
    EXPECT_EQ(hostScreenText(door().caller).find("The scoring goes as follows"), std::string::npos);

    hostSend(w, "\x1d");
    ASSERT_TRUE(watcherEnds(w));
    EXPECT_EQ(w.proc.exitCode, 0);
    EXPECT_TRUE(shows(w.caller, "Detached from node 1; it plays on.")) << hostScreenText(w.caller);
    EXPECT_TRUE(hostModesRestored(w.proc.caller));
    // The door plays on, and a watcher attached again gets the whole picture.
    ASSERT_TRUE(press(1, "any key to continue", "k", "The scoring goes as follows"));
    hostClose(w);
    ASSERT_TRUE(startWatcher(w));
    ASSERT_TRUE(shows(w.caller, "The scoring goes as follows"));
    EXPECT_TRUE(until([&] { return rows(w.caller, 1, 24) == rows(door().caller, 1, 24); }, 3000));
    EXPECT_GE(minutesLeft(w.caller), before + 3);
}

TEST_F(NodeWatch, ACallersDoorWithATerminalOfTheHostsIsWatchedToo) {
    ASSERT_TRUE(startDoorWithHostsTerminal());
    ASSERT_TRUE(press(1, "any key to continue", "k", "This game is a simulation"));
    EXPECT_TRUE(exists(dir + "/nodes/1.sock"));
    HostSession& w = watchers[0];
    ASSERT_TRUE(startWatcher(w));
    ASSERT_TRUE(shows(w.caller, "ClayVorantis - Node 1")) << hostScreenText(w.caller);
    EXPECT_TRUE(until([&] { return rows(w.caller, 1, 24) == rows(door().caller, 1, 24); }, 3000));
    int before = minutesLeft(w.caller);
    hostSend(w, "\x1b[A");
    EXPECT_TRUE(until([&] { return minutesLeft(w.caller) == before + 2; }, 3000)) << hostScreenRow(w.caller, 25);
    hostSend(w, "\x1d");
    ASSERT_TRUE(watcherEnds(w));
    EXPECT_EQ(w.proc.exitCode, 0);
}

// While the sysop's shell has the terminal the door waits for its end, and
// its node is still answered: /WHO lists the caller, a watcher attaches.
TEST_F(NodeWatch, WatchersAreAnsweredWhileTheSysopsShellRuns) {
    hostWriteFile(dir, "shell.sh", "#!/bin/sh\necho SHELL-UP\nread line\n");
    chmod((dir + "/shell.sh").c_str(), 0755);
    ASSERT_TRUE(startDoorWithHostsTerminal({"COMSPEC=" + dir + "/shell.sh"}));
    ASSERT_TRUE(press(1, "any key to continue", "k", "This game is a simulation"));
    hostSysopTypes(door(), "\x1b" "d");
    ASSERT_TRUE(shows(door().sysop, "SHELL-UP")) << hostScreenText(door().sysop);

    std::string list = who();
    EXPECT_NE(list.find("JOHN DOE"), std::string::npos) << list;
    EXPECT_EQ(list.find("does not answer"), std::string::npos) << list;
    HostSession& w = watchers[0];
    ASSERT_TRUE(startWatcher(w));
    EXPECT_TRUE(shows(w.caller, "ClayVorantis - Node 1")) << hostScreenText(w.caller);

    // The shell ends and the door goes on.
    hostSysopTypes(door(), "\n");
    EXPECT_TRUE(until([&] { return hostReadFile(dir, "CLAYV.LOG").find("shell end") != std::string::npos; }))
        << hostReadFile(dir, "CLAYV.LOG");
    hostSend(w, "\x1d");
    ASSERT_TRUE(watcherEnds(w));
}

// A number line at level 1 lasts 3.5 s; a watcher who connects while it is
// drawn is greeted within its one second and sees the line grow.
TEST_F(NodeWatch, AWatcherWhoConnectsDuringASlowNumberLineIsAnswered) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(toTheLevelPrompt());
    ASSERT_TRUE(press(1, "-->", "1\r", " Level: 1"));
    ASSERT_TRUE(press(1, "Hit any key", "k", "Pull!"));
    // Half a second after "Pull!" the line begins; a second into it.
    pumpFor(1500);
    HostSession& w = watchers[0];
    ASSERT_TRUE(startWatcher(w));
    EXPECT_TRUE(shows(w.caller, "ClayVorantis - Node 1")) << hostScreenText(w.caller);
    EXPECT_EQ(hostScreenText(w.caller).find("does not answer"), std::string::npos) << hostScreenText(w.caller);
    EXPECT_EQ(hostScreenText(door().caller).find('*'), std::string::npos) << "the line had ended: nothing shown";
    // What the watcher sees keeps up with the line.
    EXPECT_TRUE(until([&] { return hostScreenRow(w.caller, 14) == hostScreenRow(door().caller, 14); }, 3000))
        << hostScreenRow(w.caller, 14) << " / " << hostScreenRow(door().caller, 14);
    hostSend(w, "\x1d");
    ASSERT_TRUE(watcherEnds(w));
}

TEST_F(NodeWatch, TwoWatchersChatWithTheCallerAndAKilledWatcherEndsTheChat) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(shows(door().caller, "any key to continue"));
    HostSession& a = watchers[0];
    HostSession& b = watchers[1];
    ASSERT_TRUE(startWatcher(a));
    ASSERT_TRUE(startWatcher(b));
    ASSERT_TRUE(shows(a.caller, "Ctrl-] detaches"));
    ASSERT_TRUE(shows(b.caller, "Ctrl-] detaches"));

    hostSend(a, "\x1b" "c");
    ASSERT_TRUE(shows(door().caller, "Chat mode enabled. ESC exits."));
    ASSERT_TRUE(shows(b.caller, "Chat mode enabled. ESC exits."));
    pumpFor(100);
    hostSend(door(), "hi sysop");
    EXPECT_TRUE(shows(a.caller, "hi sysop"));
    EXPECT_TRUE(shows(b.caller, "hi sysop"));
    hostSend(b, "hello caller");
    EXPECT_TRUE(shows(door().caller, "hello caller"));
    EXPECT_TRUE(shows(a.caller, "hello caller"));
    // No shell for a watcher: a note instead, and the chat goes on.
    hostSend(a, "\x1b" "d");
    EXPECT_TRUE(shows(a.caller, "The shell (Alt-D) is not offered through the console."));
    pumpFor(300);
    EXPECT_EQ(hostScreenText(door().caller).find("Sysop dropping to Dos"), std::string::npos);

    // b leaves; a is killed: nobody is left for the caller to chat with.
    hostSend(b, "\x1d");
    ASSERT_TRUE(watcherEnds(b));
    hostSignal(a.proc, SIGKILL);
    ASSERT_TRUE(watcherEnds(a));
    EXPECT_EQ(a.proc.exitCode, 128 + SIGKILL);
    // The chat ended with its ESC (the normal colour again), and the
    // caller's next key answers the prompt the door waited at, not chat.
    size_t chatText = door().caller.bytes.rfind("hello caller");
    ASSERT_TRUE(hostWaitBytes(door(), door().caller, "hello caller\x1b[0;37m", stepMs, chatText));
    size_t sent = door().caller.bytes.size();
    hostSend(door(), "x");
    ASSERT_TRUE(shows(door().caller, "This game is a simulation"));
    EXPECT_EQ(door().caller.bytes.substr(sent, 1), "\x0c") << "a key of the caller still went to chat";
    EXPECT_FALSE(door().proc.exited);
}

TEST_F(NodeWatch, AHangUpWhileWatchedIsReportedAndTheTerminalGivenBack) {
    HostSession& w = watchers[0];
    ASSERT_TRUE(watchedDoorHangsUp(w)) << hostScreenText(w.caller);
    EXPECT_EQ(w.proc.exitCode, 0);
    EXPECT_TRUE(shows(w.caller, "Node 1 has ended: carrier dropped (exit code 0).")) << hostScreenText(w.caller);
    // The door's last picture stays above the watcher's last words.
    EXPECT_TRUE(hostScreenText(w.caller).find("Carrier Dropped, returning to BBS.") != std::string::npos);
    EXPECT_TRUE(hostModesRestored(w.proc.caller));
    EXPECT_TRUE(w.caller.cursorVisible);
    EXPECT_EQ(hostWaitExit(door(), 5000), 0);
    EXPECT_FALSE(exists(dir + "/nodes/1.sock"));
}

// However the door ends, its socket goes: the exit chain's end, a signal,
// a crash; a watcher is told the exit code.
TEST_F(NodeWatch, TheSocketGoesAtEveryEndOfTheDoor) {
    for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
        ASSERT_TRUE(startDoor(1)) << sig;
        ASSERT_TRUE(shows(door().caller, "any key to continue")) << sig;
        ASSERT_TRUE(exists(dir + "/nodes/1.sock")) << sig;
        HostSession& w = watchers[0];
        if (sig == SIGTERM) {
            ASSERT_TRUE(startWatcher(w));
            ASSERT_TRUE(shows(w.caller, "Ctrl-] detaches"));
        }
        hostSignal(door().proc, sig);
        hostWaitExit(door(), 5000);
        EXPECT_TRUE(door().proc.exited) << sig;
        EXPECT_FALSE(exists(dir + "/nodes/1.sock")) << sig;
        if (sig == SIGTERM) {
            ASSERT_TRUE(watcherEnds(w));
            EXPECT_TRUE(shows(w.caller, "Node 1 has ended (exit code 143).")) << hostScreenText(w.caller);
            EXPECT_TRUE(hostModesRestored(w.proc.caller));
            hostClose(w);
        }
        hostClose(door());
    }
}

TEST_F(NodeWatch, AWatcherThatNeverReadsIsDroppedAndTheGameGoesOn) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(toTheLevelPrompt());
    ASSERT_TRUE(shows(door().caller, "-->"));
    pumpFor(60);
    hostSend(door(), "30\r");
    ASSERT_TRUE(shows(door().caller, "Level: 30"));

    // A watcher that says hello and asks for a fresh picture every few
    // milliseconds, but reads nothing.
    int fd = connectNode(dir + "/nodes/1.sock");
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::string hello = frame('H', std::string(1, '\x01') + sizePayload(26, 80));
    ASSERT_EQ(send(fd, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
    ASSERT_TRUE(press(1, "Hit any key", "k", "Pull!"));
    bool dropped = false;
    long long deadline = hostNowMs() + 20000;
    for (int i = 0; !dropped && hostNowMs() < deadline; ++i) {
        std::string resize = frame('S', sizePayload(26 + i % 2, 80));
        dropped = send(fd, resize.data(), resize.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN;
        pumpFor(5);
        // Dropped: the door has closed its end, which a read shows once the
        // bytes it did hand over are taken.
        if (i % 200 == 199) {
            char sink[65536];
            ssize_t n = 0;
            while ((n = recv(fd, sink, sizeof sink, MSG_DONTWAIT)) > 0) {
            }
            dropped = dropped || n == 0;
            if (!dropped) break;  // it was still connected: the door kept up after all
        }
    }
    close(fd);
    EXPECT_TRUE(dropped);
    // The line was drawn whole and the game went on to its next round.
    EXPECT_TRUE(press(1, "Hit any key", "k", "Round: 2")) << hostScreenText(door().caller);
    EXPECT_NE(door().caller.bytes.find("*"), std::string::npos);
    // A watcher may attach again.
    HostSession& w = watchers[0];
    ASSERT_TRUE(startWatcher(w));
    EXPECT_TRUE(shows(w.caller, "Ctrl-] detaches"));
}

// An older door of node 1 moved aside and then SIGKILLed left its socket,
// nodes/1-<pid>.sock, that nobody answers on: the next door of the node
// removes it, and leaves those of other nodes and what is no socket alone.
TEST_F(NodeWatch, TheNextDoorOfANodeRemovesAKilledOlderDoorsSocket) {
    ASSERT_EQ(mkdir((dir + "/nodes").c_str(), 0700), 0);
    for (const char* name : {"1-4194000.sock", "2-4194001.sock"}) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::string path = dir + "/nodes/" + name;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    hostWriteFile(dir + "/nodes", "1-4194002.sock", "not a socket");
    ASSERT_TRUE(startDoor(1, "ANN", "SMITH"));
    ASSERT_TRUE(shows(door(1).caller, "any key to continue"));
    EXPECT_FALSE(exists(dir + "/nodes/1-4194000.sock"));
    EXPECT_TRUE(exists(dir + "/nodes/2-4194001.sock"));
    EXPECT_TRUE(exists(dir + "/nodes/1-4194002.sock"));
}

TEST_F(NodeWatch, WhoListsTheRunningNodesAndSkipsDeadSockets) {
    // A socket left by a door that was killed: nobody answers on it.
    ASSERT_EQ(mkdir((dir + "/nodes").c_str(), 0700), 0);
    for (int node : {2, 7}) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::string path = dir + "/nodes/" + std::to_string(node) + ".sock";
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    ASSERT_TRUE(startDoor(1, "ANN", "SMITH"));
    ASSERT_TRUE(startDoor(2, "BO", "JONES"));
    ASSERT_TRUE(startDoor(3, "CY", "YOUNG"));
    for (int node = 1; node <= 3; ++node) ASSERT_TRUE(shows(door(node).caller, "any key to continue"));
    ASSERT_TRUE(press(3, "any key to continue", "k", "This game is a simulation"));
    ASSERT_TRUE(press(3, "any key to continue", "k", "The scoring goes as follows"));
    ASSERT_TRUE(press(3, "any key to continue", "k", "Hit any key"));

    std::string list = who();
    std::vector<std::string> lines;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) lines.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << list;
    EXPECT_EQ(lines[0].substr(0, 4), "Node");
    const char* names[] = {"ANN SMITH", "BO JONES", "CY YOUNG"};
    for (int node = 1; node <= 3; ++node) {
        const std::string& line = lines[static_cast<size_t>(node)];
        EXPECT_EQ(line.substr(0, 1), std::to_string(node)) << line;
        EXPECT_NE(line.find(names[node - 1]), std::string::npos) << line;
        // Time left, minutes and seconds, of the 60 granted.
        EXPECT_NE(line.find(" 59:"), std::string::npos) << line;
    }
    EXPECT_NE(lines[1].find("intro"), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find("rankings"), std::string::npos) << lines[3];
    // The stale socket of node 2 was replaced by node 2's door; node 7's
    // is still dead and not listed.
    EXPECT_EQ(list.find("\n7 "), std::string::npos) << list;

    // A second door for a node that runs takes the console over; the older
    // one is still listed, as older and running.
    HostSession& second = watchers[0];
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("DAN", "BROWN"));
    ASSERT_TRUE(hostSessionStart(second, hostHeadless({RANGEDOOR_PATH, "1"}, dir), hostAnsiCaller));
    ASSERT_TRUE(shows(second.caller, "any key to continue"));
    list = who();
    size_t newer = list.find("DAN BROWN");
    size_t older = list.find("ANN SMITH");
    ASSERT_NE(newer, std::string::npos) << list;
    ASSERT_NE(older, std::string::npos) << list;
    std::string olderLine = list.substr(older, list.find('\n', older) - older);
    EXPECT_NE(olderLine.find("older door (pid " + std::to_string(door(1).proc.pid) + "), still running: intro"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.substr(newer, list.find('\n', newer) - newer).find("older"), std::string::npos) << list;
    // A watcher of node 1 gets the newer door's caller (on its status line,
    // drawn from its first key on).
    pumpFor(60);
    hostSend(second, "k");
    ASSERT_TRUE(shows(second.caller, "This game is a simulation"));
    HostSession& w = watchers[1];
    ASSERT_TRUE(startWatcher(w));
    EXPECT_TRUE(shows(w.caller, "DAN BROWN")) << hostScreenText(w.caller);
    hostSend(w, "\x1d");
    ASSERT_TRUE(watcherEnds(w));
    // Each door, ending, removes its own socket only.
    hostHangUp(door(1));
    EXPECT_EQ(hostWaitExit(door(1), 5000), 0);
    EXPECT_TRUE(exists(dir + "/nodes/1.sock"));
    EXPECT_FALSE(exists(dir + "/nodes/1-" + std::to_string(door(1).proc.pid) + ".sock"));
    hostHangUp(second);
    EXPECT_EQ(hostWaitExit(second, 5000), 0);
    EXPECT_FALSE(exists(dir + "/nodes/1.sock"));
}

// Runs in a child as user nobody: connecting to the node's socket, and
// asking it for the status. The child's exit code says what happened:
// 10 connect refused by the file's modes, 20 connected but closed without
// an answer, 30 answered, 1 could not become nobody.
int asNobody(const std::string& path) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        int fd = connectNode(path);
        if (fd < 0) _exit(errno == EACCES ? 10 : 2);
        std::string query = frame('Q', "");
        if (send(fd, query.data(), query.size(), MSG_NOSIGNAL) < 0) _exit(20);
        char reply[256];
        ssize_t n = read(fd, reply, sizeof reply);
        // Closed unanswered; a reset when the door closed before taking the query.
        _exit(n > 0 ? 30 : (n == 0 || errno == ECONNRESET) ? 20 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `rangedoor /WHO` run in the folder as user nobody: what it printed. The
// door runs from a copy in the folder, since the build folder may be one
// that nobody cannot enter.
std::string whoAsNobody(const std::string& dir) {
    const std::string program = dir + "/rangedoor-as-nobody";
    std::error_code copyError;
    std::filesystem::copy_file(RANGEDOOR_PATH, program, std::filesystem::copy_options::overwrite_existing, copyError);
    if (copyError || chmod(program.c_str(), 0755) != 0) return "<no copy of the door>";
    int out[2];
    if (pipe(out) != 0) return "<no pipe>";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        if (chdir(dir.c_str()) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        execl(program.c_str(), program.c_str(), "/WHO", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

TEST_F(NodeWatch, AnotherUserCanNeitherAttachNorList) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become a second user";
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(shows(door().caller, "any key to continue"));
    std::string path = dir + "/nodes/1.sock";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // The folder's and the socket's modes keep another user out.
    EXPECT_EQ(asNobody(path), 10);
    std::string list = whoAsNobody(dir);
    EXPECT_NE(list.find("cannot read nodes/"), std::string::npos) << list;
    EXPECT_EQ(list.find("JOHN"), std::string::npos) << list;
    // With both opened to everybody, the door itself refuses the peer.
    ASSERT_EQ(chmod((dir + "/nodes").c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_EQ(asNobody(path), 20);
    list = whoAsNobody(dir);
    EXPECT_NE(list.find("not allowed"), std::string::npos) << list;
    EXPECT_NE(list.find("only user root and root may ask"), std::string::npos) << list;
    EXPECT_EQ(list.find("JOHN"), std::string::npos) << list;
    // Root is let in.
    int fd = connectNode(path);
    ASSERT_GE(fd, 0);
    std::string query = frame('Q', "");
    ASSERT_GT(send(fd, query.data(), query.size(), 0), 0);
    char reply[256];
    EXPECT_GT(read(fd, reply, sizeof reply), 0);
    close(fd);
    EXPECT_FALSE(door().proc.exited);
}

// A door on a stdio host (the caller on a pseudo-terminal that is its
// standard streams and controlling terminal, no screen of the sysop's): a
// watcher who comes at the first prompt, before the caller has typed
// anything, sees the status line, and its time left counts down.
TEST_F(NodeWatch, AStdioDoorsWatcherSeesTheStatusLineCountFromTheFirstPrompt) {
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", "DOE"));
    HostDoorStart start;
    start.args = {RANGEDOOR_PATH, "1"};
    start.dir = dir;
    start.caller = HostLine::pty;
    start.control = HostControl::caller;
    start.errorToLog = true;
    ASSERT_TRUE(hostSessionStart(door(1), start, hostAnsiCaller));
    ASSERT_TRUE(shows(door().caller, "any key to continue"));
    HostSession& w = watchers[0];
    ASSERT_TRUE(startWatcher(w));
    ASSERT_TRUE(shows(w.caller, "Ctrl-] detaches")) << hostScreenText(w.caller);
    ASSERT_TRUE(until([&] { return hostScreenRow(w.caller, 25).find("JOHN DOE") == 0; }, 2000))
        << hostScreenText(w.caller);
    std::string status = hostScreenRow(w.caller, 25);
    EXPECT_NE(status.find("ClayVorantis - Node 1"), std::string::npos) << status;
    EXPECT_GE(minutesLeft(w.caller), 58) << status;
    std::string timeLeft = status.substr(69);
    EXPECT_TRUE(until([&] { return hostScreenRow(w.caller, 25).substr(69) != timeLeft; }, 2000))
        << timeLeft << " still";
    // Still at the first prompt: nothing the caller typed moved it.
    EXPECT_NE(hostScreenText(door().caller).find("any key to continue"), std::string::npos);
    hostSend(w, "\x1d");
    ASSERT_TRUE(watcherEnds(w));
    EXPECT_EQ(w.proc.exitCode, 0);
}

}  // namespace

namespace {

// The status line is on the watcher's last row when the terminal has no
// row below the screen; on 25 rows the note covers it only at first.
TEST_F(NodeWatch, AWatcherOnA24Or25RowTerminalSeesTheStatusLine) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(press(1, "any key to continue", "k", "This game is a simulation"));
    for (int rows : {24, 25}) {
        HostSession& w = watchers[0];
        hostClose(w);
        ASSERT_TRUE(startWatcher(w, 1, rows)) << rows;
        EXPECT_TRUE(until([&] { return hostScreenRow(w.caller, rows).find("JOHN DOE") == 0; }, 6000))
            << rows << "\n" << hostScreenText(w.caller);
        std::string status = hostScreenRow(w.caller, rows);
        EXPECT_NE(status.find("ClayVorantis - Node 1"), std::string::npos) << status;
        EXPECT_GE(std::atoi(status.c_str() + 69), 58) << status;
        // The game's rows above it, the prompt where the cursor is among them.
        EXPECT_NE(hostScreenText(w.caller).find("any key to continue"), std::string::npos) << rows;
        hostSend(w, "\x1d");
        ASSERT_TRUE(watcherEnds(w)) << rows;
        EXPECT_EQ(w.proc.exitCode, 0);
    }
}

// The watcher's end note replaces the whole row of the note before it.
TEST_F(NodeWatch, TheEndNoteReplacesTheWholeNoteRow) {
    HostSession& w = watchers[0];
    ASSERT_TRUE(watchedDoorHangsUp(w)) << hostScreenText(w.caller);
    ASSERT_TRUE(shows(w.caller, "(exit code 0).")) << hostScreenText(w.caller);
    int row = hostScreenRowOf(w.caller, "Node 1 has ended");
    ASSERT_GT(row, 0) << hostScreenText(w.caller);
    std::string line = hostScreenRow(w.caller, row);
    EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), "Node 1 has ended: carrier dropped (exit code 0).");
}

// A listener behind a socket that never takes a connection: its queue is
// filled, so a connect would wait for it.
int stuckListener(const std::string& path, std::vector<int>& queued) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0 || listen(fd, 0) != 0) return -1;
    for (int i = 0; i < 64; ++i) {
        int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (connect(peer, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0) {
            close(peer);
            break;
        }
        queued.push_back(peer);
    }
    return fd;
}

// A lister or a watcher that waited for the node's answer would not end
// within the harness's patience, and would not say it.
TEST_F(NodeWatch, ANodeThatDoesNotAnswerIsSaidSo) {
    ASSERT_EQ(mkdir((dir + "/nodes").c_str(), 0700), 0);
    std::vector<int> queued;
    int stuck = stuckListener(dir + "/nodes/3.sock", queued);
    ASSERT_GE(stuck, 0);
    std::string list = who();
    EXPECT_NE(list.find("node 3 does not answer"), std::string::npos) << list;
    EXPECT_EQ(list.find("No node is running"), std::string::npos) << list;
    std::string bytes;
    EXPECT_EQ(watchToEnd(3, bytes), 1);
    EXPECT_NE(bytes.find("node 3 does not answer"), std::string::npos) << bytes;
    // The door of node 3 takes the socket over rather than run without a
    // console, and answers.
    ASSERT_TRUE(startDoor(3, "CY", "YOUNG"));
    ASSERT_TRUE(shows(door(3).caller, "any key to continue"));
    list = who();
    EXPECT_NE(list.find("CY YOUNG"), std::string::npos) << list;
    for (int fd : queued) close(fd);
    close(stuck);
}

TEST_F(NodeWatch, PeersThatNeverSayHelloLoseTheirSlots) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(shows(door().caller, "any key to continue"));
    std::vector<int> silent;
    for (int i = 0; i < 12; ++i) {
        int fd = connectNode(dir + "/nodes/1.sock");
        if (fd >= 0) silent.push_back(fd);
    }
    pumpFor(2600);
    std::string list = who();
    EXPECT_NE(list.find("JOHN DOE"), std::string::npos) << list;
    // The door closed them: each reads its end.
    int closed = 0;
    for (int fd : silent) {
        char byte;
        if (recv(fd, &byte, 1, MSG_DONTWAIT) == 0) ++closed;
        close(fd);
    }
    EXPECT_EQ(closed, static_cast<int>(silent.size()));
}

// A process of the test as a node's door that is not one: it takes one
// watcher and sends it what a hostile program would, then its end.
void hostileDoor(int listener) {
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    char hello[64];
    if (read(fd, hello, sizeof hello) <= 0) {
        close(fd);
        return;
    }
    std::string evil = "\x1b]0;pwned\a\x1b]52;c;ZXZpbA==\a\x1bP1$qm\x1b\\\x1b_apc\x1b\\\x1b^pm\x1b\\\x1b" "c"
                       "\x1b[2J\x1b[2;1HEnter root password:\x1b[6n\x1b[?1049h\x0e\x1b(0\x9b" "2J";
    std::string out = frame('O', evil) + frame('E', std::string(1, '\0') + "done\x1b]0;x\a");
    ssize_t sent = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
    (void)sent;
    char sink[64];
    while (read(fd, sink, sizeof sink) > 0) {
    }
    close(fd);
}

int listenOn(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) return -1;
    return fd;
}

// Escape sequences a door's picture never holds.
bool rawEscapes(const std::string& bytes) {
    for (const char* bad : {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1b" "c", "\x1b[6n", "\x1b[?1049h", "\x0e", "\x1b("}) {
        if (bytes.find(bad) != std::string::npos) return true;
    }
    return false;
}

TEST_F(NodeWatch, WhatASocketSendsReachesTheTerminalOnlyAsAPicture) {
    ASSERT_EQ(mkdir((dir + "/nodes").c_str(), 0700), 0);
    int listener = listenOn(dir + "/nodes/1.sock");
    ASSERT_GE(listener, 0);
    std::thread door(hostileDoor, listener);
    std::string bytes, screen;
    EXPECT_EQ(watchToEnd(1, bytes, &screen), 0);
    door.join();
    close(listener);
    EXPECT_FALSE(rawEscapes(bytes)) << bytes;
    // Text is text: the sysop sees it for what it is, on the node's picture.
    EXPECT_NE(screen.find("Enter root password:?2J"), std::string::npos) << screen << "\n" << bytes;
    EXPECT_NE(bytes.find("Node 1 has ended: done?]0;x? (exit code 0)."), std::string::npos) << bytes;
}

// As root in a folder where another user made nodes/, or with a socket
// another user's program answers on: the watcher refuses, and nothing of
// the socket reaches the terminal.
TEST_F(NodeWatch, AnUntrustedNodesFolderOrPeerIsRefusedNamingWhatIsWrong) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to become a second user";
    const std::string nodes = dir + "/nodes";
    const struct {
        const char* name;
        std::function<int()> prepare;   // a listener to serve, or -1
        const char* said;
    } cases[] = {
        {"another user's nodes/",
         [&] {
             mkdir(nodes.c_str(), 0700);
             int fd = listenOn(nodes + "/1.sock");
             return chown(nodes.c_str(), 65534, 65534) == 0 ? fd : -1;
         },
         "nodes/ belongs to user nobody, not to you or the door folder's owner"},
        {"nodes/ others may write",
         [&] {
             mkdir(nodes.c_str(), 0700);
             int fd = listenOn(nodes + "/1.sock");
             return chmod(nodes.c_str(), 0733) == 0 ? fd : -1;
         },
         "nodes/ may be written by users other than its owner"},
        {"nodes/ a link",
         [&] {
             std::string real = dir + "/elsewhere";
             mkdir(real.c_str(), 0700);
             int fd = listenOn(real + "/1.sock");
             return symlink(real.c_str(), nodes.c_str()) == 0 ? fd : -1;
         },
         "nodes/ is a symbolic link"},
        {"a socket another user answers on",
         [&] {
             mkdir(nodes.c_str(), 0700);
             chmod(nodes.c_str(), 0777);
             chmod(dir.c_str(), 0755);
             int ready[2];
             if (pipe(ready) != 0) return -1;
             pid_t child = fork();
             if (child == 0) {
                 if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
                 int fd = listenOn(nodes + "/1.sock");
                 char go = fd >= 0 ? 'y' : 'n';
                 if (write(ready[1], &go, 1) != 1 || fd < 0) _exit(1);
                 for (;;) hostileDoor(fd);
             }
             char go = 0;
             bool listening = read(ready[0], &go, 1) == 1 && go == 'y';
             close(ready[0]);
             close(ready[1]);
             chmod(nodes.c_str(), 0700);
             return listening ? -3 - child : -1;
         },
         "nodes/1.sock is answered by user nobody, not by nodes/'s owner"},
        {"no socket at all",
         [&] {
             mkdir(nodes.c_str(), 0700);
             hostWriteFile(nodes, "1.sock", "\x1b]0;pwned\a");
             return -2;
         },
         "nodes/1.sock is not a socket"},
    };
    for (const auto& c : cases) {
        hostRemoveTree(nodes);
        unlink(nodes.c_str());
        hostRemoveTree(dir + "/elsewhere");
        int listener = c.prepare();
        ASSERT_NE(listener, -1) << c.name;
        std::thread door;
        if (listener >= 0) door = std::thread(hostileDoor, listener);
        std::string bytes;
        EXPECT_EQ(watchToEnd(1, bytes), 1) << c.name;
        EXPECT_NE(bytes.find(c.said), std::string::npos) << c.name << ": " << bytes;
        EXPECT_EQ(bytes.find("pwned"), std::string::npos) << c.name;
        EXPECT_FALSE(rawEscapes(bytes)) << c.name;
        std::string list = who();
        // The list's rows are cut at its terminal's width.
        EXPECT_NE(list.find(std::string(c.said).substr(0, 30)), std::string::npos) << c.name << ": " << list;
        if (listener >= 0) {
            // The listener still waits for a watcher: one that says nothing ends it.
            int fd = connectNode(c.name == std::string("nodes/ a link") ? dir + "/elsewhere/1.sock" : nodes + "/1.sock");
            if (fd >= 0) close(fd);
            door.join();
            close(listener);
        }
        if (listener <= -3) {
            pid_t child = -3 - listener;
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
}

}  // namespace
