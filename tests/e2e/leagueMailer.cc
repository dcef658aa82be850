// The league over the real mailer: Debian's binkd, three instances on
// loopback ports (a hub and two members, each with its own door folder,
// outbound and inbound), started and stopped here. A game played on member
// A reaches member B's league screen and RANKS.JSON after polls; a poll
// killed early in its session and then run again loses nothing; a file with
// one byte changed is refused and logged; an old league file replayed does
// not roll a score back. Skipped where binkd is missing or cannot start.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace {

// Runs the door's league commands and binkd as child processes in a temporary tree and judges them
// by the files, logs and screens they leave. Each Node is one board's folder; SetUp makes keys,
// registers the members with the hub and starts a mailer per node, and TearDown stops them. Data
// travels from a member's outbound by poll to the hub's inbound, through the hub's receive into
// its outbound, and by further polls to the members. Those steps work only in that order, which
// roundTrip keeps. The screen helpers share one session, so one door at a time is on screen.
const char* const binkdPath = "/usr/sbin/binkd";
// Bounds each wait for a screen in waitFor, counted in pumped milliseconds.
const int stepMs = 30000;

// One board of the league. The paths are all derived from root, so root must be set before any of
// them is used. A server of -1 means no mailer was started, and an empty publicKey that the key
// has not been made yet.
struct Node {
    std::string name, address, root;
    int port = 0;
    pid_t server = -1;
    std::string publicKey;
    std::string door() const { return root + "/door"; }
    std::string inbound() const { return root + "/in"; }
    std::string outbound() const { return root + "/out"; }
    std::string config() const { return root + "/binkd.cfg"; }
};

// Binds to port 0 on loopback, which makes the kernel choose an unused port, and reads the choice
// back with getsockname. Gives 0 when either call fails, which SetUp treats as fatal.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// A file that cannot be opened gives an empty string, not an error, so a caller that needs the
// file must check what it got.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program in a folder to its end; its standard output and error.
int run(const std::string& dir, const std::vector<std::string>& args, std::string* output = nullptr) {
    // The output goes into the folder the program runs in, under a dot name that a plain ls there
    // does not list; the replay test relies on that.
    std::string outPath = dir + "/.run-output";
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves by _exit, so it runs none of the test program's exit handlers and
        // flushes none of its buffered output a second time. 126 means the folder could not be
        // entered, 127 that the program could not be executed.
        if (chdir(dir.c_str()) != 0) _exit(126);
        FILE* out = std::fopen(outPath.c_str(), "w");
        if (out != nullptr) {
            // Both descriptors share one open file and so one offset, which keeps output and
            // errors from overwriting each other.
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so args[0] must be a path to the program. The pointers stay
        // good because args lives on in the child's copy of memory.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (output != nullptr) *output = readAll(outPath);
    // A death by signal is told apart as a shell does it: SIGKILL, number 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts a program like run but does not wait; the caller owns the process and must reap it with
// waitpid. Its output has a file name of its own, so a later run in the same folder does not
// overwrite what a server said at its start.
pid_t spawn(const std::string& dir, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        FILE* out = std::fopen((dir + "/.spawn-output").c_str(), "w");
        if (out != nullptr) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Tells whether something accepts connections on the loopback port. The connection is closed at
// once without a byte sent.
bool portOpen(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return open;
}

std::string lastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    // With no newline left, rfind gives npos and adding 1 wraps to 0, so a single line comes back
    // whole. "a\nb\n" gives "b".
    return t.substr(t.rfind('\n') + 1);
}

class LeagueMailer : public ::testing::Test {
protected:
    std::string top;
    // The part after the slash names the node's folder: 1, 100 and 200. The net and node numbers
    // in four hex digits each name the mailer's queue files, so mail for the hub at 21:1/1 waits
    // in 00010001.flo.
    Node hub{"HUBBOARD", "21:1/1"}, a{"BOARDA", "21:1/100"}, b{"BOARDB", "21:1/200"};
    HostSession s;

    void SetUp() override {
        if (access(binkdPath, X_OK) != 0) GTEST_SKIP() << "skipped: " << binkdPath << " is not installed";
        top = hostTempDir("clayv-league-");
        ASSERT_FALSE(top.empty());
        // All ports are chosen before any mailer is configured, since each configuration names the
        // ports of its peers. The empty first entry of the inner list makes the node's root, which
        // the other folders need.
        for (Node* n : {&hub, &a, &b}) {
            n->root = top + "/" + n->address.substr(n->address.find('/') + 1);
            for (const char* sub : {"", "/door", "/in", "/out", "/temp", "/insecure"}) {
                ASSERT_EQ(mkdir((n->root + sub).c_str(), 0755), 0) << n->root << sub;
            }
            n->port = freePort();
            ASSERT_NE(n->port, 0);
            hostWriteFile(n->door(), "RANKS.CLV", "");
            // The web file exists, so each save and receive refreshes it.
            hostWriteFile(n->door(), "RANKS.JSON", "");
        }
        // The hub comes first, so its public key is known by the time the members' control files
        // are written.
        for (Node* n : {&hub, &a, &b}) {
            writeControlFile(*n);
            std::string out;
            ASSERT_EQ(run(n->door(), {RANGEDOOR_PATH, "/LEAGUE", "KEY"}, &out), 0) << out;
            // The key is the last line the command prints, 64 characters long; earlier lines may
            // say other things.
            n->publicKey = lastLine(out);
            ASSERT_EQ(n->publicKey.size(), 64u) << out;
            EXPECT_EQ(out.find(readAll(n->root + "/league.key").substr(35, 20)), std::string::npos)
                << "the secret key is never printed";
        }
        for (Node* n : {&a, &b}) writeControlFile(*n);  // now with the hub's key
        // The hub must hold each member's address and public key before it can check the signature
        // on that member's files.
        for (Node* n : {&a, &b}) {
            std::string out;
            ASSERT_EQ(run(hub.door(), {RANGEDOOR_PATH, "/LEAGUE", "ADD", n->address, n->publicKey, n->name}, &out), 0)
                << out;
        }
        for (Node* n : {&hub, &a, &b}) {
            writeBinkdConfig(*n);
            // With -s binkd only answers calls, so nothing moves between nodes until a test polls.
            n->server = spawn(n->root, {binkdPath, "-s", n->config()});
        }
        for (Node* n : {&hub, &a, &b}) {
            bool up = false;
            // Up to 200 tries with 10 ms between them, about two seconds for each mailer to start
            // listening.
            for (int i = 0; i < 200 && !up; ++i) {
                up = portOpen(n->port);
                if (!up) usleep(10000);
            }
            if (!up) GTEST_SKIP() << "skipped: binkd cannot start here: " << readAll(n->root + "/.spawn-output");
        }
    }

    void TearDown() override {
        hostClose(s);
        for (Node* n : {&hub, &a, &b}) {
            // The check matters: kill with -1 would signal every process the user may signal.
            // TearDown also runs after a skip or a failure in SetUp, when some servers may never
            // have started and top may be empty.
            if (n->server > 0) {
                kill(n->server, SIGTERM);
                waitpid(n->server, nullptr, 0);
            }
        }
        if (!top.empty()) hostRemoveTree(top);
    }

    void writeControlFile(const Node& n) {
        std::string text = readAll(std::string(SHARE_DIR) + "/CLAYV.CTL");
        text += "BBSNAME " + n.name + "\r\n";
        text += "LEAGUE ORION\r\nLEAGUEADDRESS " + n.address + "\r\n";
        // The hub is recognised by its address in memory, so these writers must be given the
        // fixture's own nodes; a copy of hub would be written as a member.
        text += std::string("LEAGUEHUB ") + (&n == &hub ? "SELF" : hub.address) + "\r\n";
        text += "LEAGUEOUTBOUND " + n.outbound() + "\r\nLEAGUEINBOUND " + n.inbound() + "\r\n";
        text += "LEAGUEKEY " + n.root + "/league.key\r\n";
        if (&n != &hub && !hub.publicKey.empty()) text += "LEAGUEHUBKEY " + hub.publicKey + "\r\n";
        hostWriteFile(n.door(), "CLAYV.CTL", text);
    }

    void writeBinkdConfig(const Node& n) {
        // The zone given here is the domain's default, so mail for zone 21 is queued directly in
        // the outbound folder, with no zone suffix on its name.
        std::string text = "domain fsxnet " + n.outbound() + " 21\n";
        text += "address " + n.address + "@fsxnet\n";
        text += "sysname clayv-" + n.address.substr(n.address.find('/') + 1) + "\nsysop test\nlocation loopback\nnodeinfo 115200,TCP,BINKP\n";
        text += "iport " + std::to_string(n.port) + "\nbindaddr 127.0.0.1\n";
        // Files from a session without the right password land in the nonsecure folder, which the
        // door's LEAGUEINBOUND does not name.
        text += "inbound " + n.inbound() + "\ninbound-nonsecure " + n.root + "/insecure\n";
        text += "temp-inbound " + n.root + "/temp\n";
        text += "log " + n.root + "/binkd.log\nloglevel 4\npid-file " + n.root + "/binkd.pid\n";
        auto peer = [&](const Node& other, const std::string& password) {
            text += "node " + other.address + "@fsxnet 127.0.0.1:" + std::to_string(other.port) + " " + password + "\n";
        };
        // Members know only the hub, so one member's scores can reach the other only through it.
        // Both ends of a link must carry the same password.
        if (&n == &hub) {
            peer(a, "secretA");
            peer(b, "secretB");
        } else {
            peer(hub, &n == &a ? "secretA" : "secretB");
        }
        hostWriteFile(n.root, "binkd.cfg", text);
    }

    // A member calls the hub: what each has for the other goes across.
    void poll(const Node& member) {
        std::string out;
        ASSERT_EQ(run(member.root, {binkdPath, "-p", "-P", hub.address + "@fsxnet", member.config()}, &out), 0)
            << out << readAll(member.root + "/binkd.log");
    }

    std::string receive(const Node& n) {
        std::string out;
        // EXPECT, because gtest's fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(run(n.door(), {RANGEDOOR_PATH, "/LEAGUE", "RECEIVE"}, &out), 0) << out;
        return out;
    }

    // The whole way from a member's send to both members' receives.
    void roundTrip(const Node& from) {
        poll(from);
        // The hub must take the member's file before the members poll again, or there would be no
        // new league file for them to fetch. Exactly one file may be taken, even when a forged one
        // lies beside it.
        EXPECT_NE(receive(hub).find("Took 1,"), std::string::npos);
        poll(a);
        poll(b);
        receive(a);
        receive(b);
    }

    // The first row from `from` on that shows text; 0 when none.
    int rowOf(const std::string& text, int from = 1) {
        for (int r = from; r <= s.caller.rows; ++r) {
            if (hostScreenRow(s.caller, r).find(text) != std::string::npos) return r;
        }
        return 0;
    }

    // Looks for the second text only from the anchor's row downward, the same row included. A
    // prompt left on a row above the anchor therefore does not count as the new screen's. Gives up
    // early when the door has exited.
    bool waitFor(const std::string& anchor, const std::string& below) {
        for (int waited = 0; waited < stepMs && !s.proc.exited; waited += 5) {
            int r = rowOf(anchor);
            if (r != 0 && rowOf(below, r) != 0) return true;
            hostPump(s, 5);
        }
        return false;
    }

    bool press(const std::string& anchor, const std::string& below, const std::string& key) {
        if (!waitFor(anchor, below)) return false;
        // Takes in what the door still draws after the prompt appears, before the key is sent.
        hostPump(s, 50);
        hostSend(s, key);
        return true;
    }

    void start(const Node& n) {
        // The session is reused, so an earlier door is closed before the next one starts.
        hostClose(s);
        ASSERT_TRUE(hostStartLocal(s, {RANGEDOOR_PATH, "/S"}, n.door()));
        ASSERT_TRUE(press("welcomes you", "any key to continue", " ") &&
                    press("simulation", "any key to continue", " ") &&
                    press("scoring goes", "any key to continue", " "))
            << hostScreenText(s.caller);
    }

    // A whole game on the node: level 21, no shot taken, then no more.
    void playGame(const Node& n) {
        start(n);
        ASSERT_TRUE(press("Rankings", "Hit any key", " ")) << hostScreenText(s.caller);
        ASSERT_TRUE(press("L E A G U E", "Hit any key", " ")) << hostScreenText(s.caller);
        ASSERT_TRUE(press("What level", "-->", "21\r")) << hostScreenText(s.caller);
        // Each of the five rounds is passed with a blank, so the game ends with a score of 0, the
        // score the first test looks for.
        for (int round = 1; round <= 5; ++round) {
            ASSERT_TRUE(press(" Round: " + std::to_string(round), "Hit any key", " ")) << hostScreenText(s.caller);
        }
        ASSERT_TRUE(press("Your average was", "Hit any key", " ")) << hostScreenText(s.caller);
        ASSERT_TRUE(press("Your title", "Hit any key", " ")) << hostScreenText(s.caller);
        ASSERT_TRUE(press("Rankings", "Hit any key", " ")) << hostScreenText(s.caller);
        ASSERT_TRUE(press("L E A G U E", "Hit any key", " ")) << hostScreenText(s.caller);
        ASSERT_TRUE(press("Play again", "-->", "n")) << hostScreenText(s.caller);
        EXPECT_EQ(hostWaitExit(s, 5000), 0);
    }
};

}  // namespace

TEST_F(LeagueMailer, AGameOnOneMemberReachesTheOthersScreenAndWebFile) {
    playGame(a);
    // Playing alone has queued the snapshot; no SEND was run. The leading ^ tells the mailer to
    // delete the file once it is sent. The name is matched only up to the sequence number.
    EXPECT_NE(readAll(a.outbound() + "/00010001.flo").find("^" + a.door() + "/LEAGUE.OUT/orion_s_21_1_100_0_"),
              std::string::npos);
    roundTrip(a);

    std::string json = readAll(b.door() + "/RANKS.JSON");
    EXPECT_NE(json.find("\"league\": {\"name\": \"ORION\", \"players\": [\n"
                        "    {\"rank\": 1, \"score\": 0, \"name\": \"Sysop Local\", \"board\": \"BOARDA\"}"),
              std::string::npos)
        << json;

    start(b);
    ASSERT_TRUE(press("Rankings", "Hit any key", " ")) << hostScreenText(s.caller);
    ASSERT_TRUE(waitFor("L E A G U E     ORION", "Hit any key")) << hostScreenText(s.caller);
    int header = rowOf(" Rank    Score     Name");
    ASSERT_NE(header, 0) << hostScreenText(s.caller);
    // The first player stands two rows below the header, with one row between them.
    EXPECT_EQ(hostScreenRow(s.caller, header + 2),
              "   1.        0     Sysop Local                   BOARDA")
        << hostScreenText(s.caller);

    std::string state;
    ASSERT_EQ(run(hub.door(), {RANGEDOOR_PATH, "/LEAGUE"}, &state), 0);
    EXPECT_NE(state.find("21:1/100           BOARDA: sequence 1 of "), std::string::npos) << state;
    // Both members have polled since the hub's receive, so its outbound must be empty again.
    EXPECT_NE(state.find("Waiting in the outbound (0)"), std::string::npos) << state;
}

TEST_F(LeagueMailer, APollKilledInItsSessionLosesNothing) {
    // Writes the ranking directly instead of playing: score, name and title, a line each.
    hostWriteFile(a.door(), "RANKS.CLV", "9000\r\nJANE DOE\r\nSharpshooter\r\n");
    ASSERT_EQ(run(a.door(), {RANGEDOOR_PATH, "/LEAGUE", "SEND"}), 0);
    // The first call is cut off at once, wherever its session is.
    pid_t cut = spawn(a.root, {binkdPath, "-p", "-P", hub.address + "@fsxnet", a.config()});
    // After 20 ms the call may be connecting, in mid-transfer or already over, and the outcome
    // below must be the same. SIGKILL cannot be caught, so binkd gets no chance to tidy up.
    usleep(20000);
    kill(cut, SIGKILL);
    waitpid(cut, nullptr, 0);
    // binkd leaves a dead session's busy file; as a sysop would, it is
    // cleared before the next call once no mailer runs for the node.
    unlink((a.outbound() + "/00010001.bsy").c_str());
    // The next call carries what the first did not; the hub takes the
    // snapshot once, from whichever call brought it.
    poll(a);
    receive(hub);
    EXPECT_NE(readAll(hub.door() + "/CLAYV.LOG").find("league: took orion_s_21_1_100_0_1.clv"), std::string::npos);
    poll(b);
    receive(b);
    std::string json = readAll(b.door() + "/RANKS.JSON");
    EXPECT_NE(json.find("{\"rank\": 1, \"score\": 9000, \"name\": \"JANE DOE\", \"board\": \"BOARDA\"}"),
              std::string::npos)
        << json << readAll(hub.door() + "/CLAYV.LOG");
}

TEST_F(LeagueMailer, AChangedByteIsRefusedAndAReplayRollsNothingBack) {
    hostWriteFile(a.door(), "RANKS.CLV", "500\r\nJANE DOE\r\nChump\r\n");
    ASSERT_EQ(run(a.door(), {RANGEDOOR_PATH, "/LEAGUE", "SEND"}), 0);
    roundTrip(a);
    std::string doneFolder = b.inbound() + "/clayv.done";
    std::string old;
    std::string listing;
    run(doneFolder, {"/bin/ls"}, &listing);
    // ls sorts by name, so this is the last name in the folder; the check on the player's line
    // then confirms that it holds the score of 500.
    std::string oldName = lastLine(listing);
    old = readAll(doneFolder + "/" + oldName);
    ASSERT_NE(old.find("player: 500|JANE DOE|Chump"), std::string::npos) << listing;

    hostWriteFile(a.door(), "RANKS.CLV", "800\r\nJANE DOE\r\nChump\r\n");
    ASSERT_EQ(run(a.door(), {RANGEDOOR_PATH, "/LEAGUE", "SEND"}), 0);
    std::string sent = readAll(a.outbound() + "/00010001.flo");
    // The queue file's first line is ^ and the path: the text between index 1 and the newline. For
    // "^/x\n" the newline is at 3, so two characters are taken, "/x".
    std::string path = sent.substr(1, sent.find('\n') - 1);
    std::string forged = readAll(path);
    // The replacement has the same length, so only the digit 8 becomes 9 and the signature in the
    // file stays that of the 800.
    forged.replace(forged.find("800|"), 4, "900|");
    hostWriteFile(hub.inbound(), "orion_s_21_1_100_0_99.clv", forged);
    // The hub's inbound now holds the forged file and, after the poll, the genuine one; roundTrip
    // still expects one to be taken.
    roundTrip(a);
    EXPECT_NE(readAll(hub.door() + "/CLAYV.LOG")
                  .find("league: refused orion_s_21_1_100_0_99.clv: the signature is not 21:1/100's"),
              std::string::npos);
    // A refused file is kept byte for byte in a folder of its own.
    EXPECT_EQ(readAll(hub.inbound() + "/clayv.refused/orion_s_21_1_100_0_99.clv"), forged);

    // The old file returns unaltered under a new name with a high number, so the name does not
    // give it away. Its 500 must not replace the 800 that B already holds.
    hostWriteFile(b.inbound(), "orion_l_21_1_200_0_1000.clv", old);
    receive(b);
    std::string json = readAll(b.door() + "/RANKS.JSON");
    EXPECT_NE(json.find("\"score\": 800, \"name\": \"JANE DOE\""), std::string::npos) << json;
    EXPECT_EQ(json.find("900"), std::string::npos) << json;
}
