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

struct SysopConsole : ::testing::Test {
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
        HostDoorSpec spec;
        spec.args = {RANGEDOOR_PATH, std::to_string(node)};
        spec.dir = dir;
        spec.caller = HostLine::socket;
        spec.control = HostControl::none;
        spec.errorToLog = true;
        return hostSessionStart(door(node), spec, hostAnsiCaller);
    }

    // The door for node 1 with a terminal of the host's beside the caller's
    // socket, as a host gives it one that nobody looks at.
    bool startDoorWithHostsTerminal() {
        hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", "DOE"));
        HostDoorSpec spec;
        spec.args = {RANGEDOOR_PATH, "1"};
        spec.dir = dir;
        spec.caller = HostLine::socket;
        spec.sysop = true;
        spec.control = HostControl::sysop;
        spec.errorToLog = true;
        return hostSessionStart(door(1), spec, hostAnsiCaller);
    }

    bool startWatcher(HostSession& w, int node = 1, int rows = 26) {
        return hostStartLocal(w, {RANGEDOOR_PATH, "/WATCH", std::to_string(node)}, dir, rows, 80);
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
    // still wait unread when the end is seen).
    bool watcherEnds(HostSession& w, int timeoutMs = 5000) {
        bool ended = until([&] {
            hostReap(w.proc, false);
            return w.proc.exited;
        }, timeoutMs);
        hostReadNow(w.proc);
        return ended;
    }
};

TEST_F(SysopConsole, AWatcherSeesTheLocalScreenAddsTimeDetachesAndComesBack) {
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
    EXPECT_TRUE(hostScreenText(w.caller).find("Detached from node 1; it plays on.") != std::string::npos);
    EXPECT_TRUE(hostModesRestored(w.proc.caller));
    // The door plays on, and a watcher attached again gets the whole picture.
    ASSERT_TRUE(press(1, "any key to continue", "k", "The scoring goes as follows"));
    hostClose(w);
    ASSERT_TRUE(startWatcher(w));
    ASSERT_TRUE(shows(w.caller, "The scoring goes as follows"));
    EXPECT_TRUE(until([&] { return rows(w.caller, 1, 24) == rows(door().caller, 1, 24); }, 3000));
    EXPECT_GE(minutesLeft(w.caller), before + 3);
}

TEST_F(SysopConsole, ACallersDoorWithATerminalOfTheHostsIsWatchedToo) {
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

TEST_F(SysopConsole, TwoWatchersChatWithTheCallerAndAKilledWatcherEndsTheChat) {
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
    // The chat ended with its ESC and the door plays on.
    size_t sent = door().caller.bytes.size();
    hostSend(door(), "x");
    pumpFor(300);
    EXPECT_EQ(door().caller.bytes.find("x", sent), std::string::npos) << "a key of the caller still went to chat";
    ASSERT_TRUE(press(1, "any key to continue", "k", "This game is a simulation"));
    EXPECT_FALSE(door().proc.exited);
}

TEST_F(SysopConsole, AHangUpWhileWatchedIsReportedAndTheTerminalGivenBack) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(shows(door().caller, "any key to continue"));
    HostSession& w = watchers[0];
    ASSERT_TRUE(startWatcher(w));
    ASSERT_TRUE(shows(w.caller, "Ctrl-] detaches"));
    hostHangUp(door());
    ASSERT_TRUE(watcherEnds(w));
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
TEST_F(SysopConsole, TheSocketGoesAtEveryEndOfTheDoor) {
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

TEST_F(SysopConsole, AWatcherThatNeverReadsIsDroppedAndTheGameGoesOn) {
    ASSERT_TRUE(startDoor(1));
    ASSERT_TRUE(press(1, "any key to continue", "k", "This game is a simulation"));
    ASSERT_TRUE(press(1, "any key to continue", "k", "The scoring goes as follows"));
    ASSERT_TRUE(press(1, "any key to continue", "k", "Hit any key"));
    ASSERT_TRUE(press(1, "Hit any key", "k", "What level would you like"));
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

TEST_F(SysopConsole, WhoListsTheRunningNodesAndSkipsDeadSockets) {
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

    // A second door for a node that runs leaves the running one's socket.
    HostSession& second = watchers[0];
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("DAN", "BROWN"));
    HostDoorSpec spec;
    spec.args = {RANGEDOOR_PATH, "1"};
    spec.dir = dir;
    spec.caller = HostLine::socket;
    spec.control = HostControl::none;
    spec.errorToLog = true;
    ASSERT_TRUE(hostSessionStart(second, spec, hostAnsiCaller));
    ASSERT_TRUE(shows(second.caller, "any key to continue"));
    list = who();
    EXPECT_NE(list.find("ANN SMITH"), std::string::npos) << list;
    EXPECT_EQ(list.find("DAN BROWN"), std::string::npos) << list;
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

TEST_F(SysopConsole, AnotherUserCanNeitherAttachNorList) {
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

}  // namespace
