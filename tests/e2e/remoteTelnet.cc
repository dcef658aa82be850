// Whole games over the connections today's hosts hand a door: the raw telnet
// connection on an inherited socket (telnet commands and IAC IAC among the
// caller's keys), an inherited socket that turns out to carry no telnet,
// Synchronet's socket, and the connection the door makes back to a host
// that listens for it (telnet already taken out). The caller types as today's
// terminals do: Enter as CR NUL or CR LF, DEL to correct a typing error.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/state/doorExitCodes.h"
#include "tests/e2e/remoteFixture.h"

namespace {

using namespace remote;

const std::string iac = "\xff";
const std::string DO = "\xfd", DONT = "\xfe", WILL = "\xfb", WONT = "\xfc", SB = "\xfa", SE = "\xf0", NOP = "\xf1";
const std::string echo = "\x01", sga = "\x03", ttype = "\x18", naws = "\x1f";
const std::string crNul("\r\0", 2);

// The number line of levels 20 to 24.
const std::string levelLine = "-        I         I         I         I         I         I         I        -";

// The caller's last name ends in the byte 255, which the door must send as
// IAC IAC on a telnet line and as itself elsewhere.
const std::string lastName = "SMITH\xff";
const std::string ranksAfterOneGame = "0\r\nJohn Smith\xff\r\nChump\r\n";

size_t countOf(const std::string& bytes, const std::string& part) {
    size_t n = 0;
    for (size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + part.size())) ++n;
    return n;
}

// What a telnet client makes of the door's bytes: negotiations taken out,
// IAC IAC the byte 255 (the door sends no other telnet command).
std::string withoutTelnet(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != iac[0] || i + 1 >= bytes.size()) {
            out += bytes[i];
        } else if (bytes[i + 1] == iac[0]) {
            out += bytes[++i];
        } else {
            i += 2;
        }
    }
    return out;
}

// The keys of one game, as the caller's terminal sends them.
struct GameKeys {
    std::string welcome, instructions, scoring, rankings, startLevel, round, average, title, finalRankings;
};

struct RemoteConnections : RemoteFixture {
    std::vector<std::string> lineRows;

    // The game from the welcome to the farewell: level 21, no key while the
    // lines run (so a NUL taken for a key would stop a line at once), N at
    // "Play again". before(i) is sent ahead of prompt i's key, unrepeated.
    void playGame(const GameKeys& keys, const std::vector<std::string>& before = {}) {
        auto ahead = [&](size_t prompt) {
            if (prompt < before.size() && !before[prompt].empty()) {
                hostSend(door, before[prompt]);
                hostPump(door, 30);
            }
        };
        ahead(0);
        ASSERT_TRUE(press("welcomes you to", "any key to continue", keys.welcome, "simulation")) << callerScreen();
        ahead(1);
        ASSERT_TRUE(press("simulation", "any key to continue", keys.instructions, "scoring goes")) << callerScreen();
        ahead(2);
        ASSERT_TRUE(press("scoring goes", "any key to continue", keys.scoring, "Rankings")) << callerScreen();
        ahead(3);
        ASSERT_TRUE(press("Rankings", "Hit any key", keys.rankings, "What level")) << callerScreen();
        ahead(4);
        ASSERT_TRUE(press("What level", "-->", keys.startLevel, " Round: 1")) << callerScreen();
        for (int round = 1; round <= 5; ++round) {
            std::string header = " Round: " + std::to_string(round);
            ASSERT_TRUE(waitFor(door.caller, header, "Hit any key")) << callerScreen();
            EXPECT_EQ(hostScreenRow(door.caller, 2), " Level: 21" + std::string(9, ' ') + "Total Score:  0");
            ASSERT_TRUE(press(header, "Hit any key", keys.round, "Get ready...")) << callerScreen();
            ASSERT_TRUE(waitFor(door.caller, "*")) << callerScreen();
            lineRows.push_back(hostScreenRow(door.caller, 14));
        }
        ASSERT_TRUE(press("Your average was", "Hit any key", keys.average, "Your title")) << callerScreen();
        ASSERT_TRUE(press("Your title", "Hit any key", keys.title, "Rankings")) << callerScreen();
        ASSERT_TRUE(press("Rankings", "Hit any key", keys.finalRankings, "Play again (y/n) -->")) << callerScreen();
        ASSERT_TRUE(press("Play again (y/n) -->", "", "n", "Thanks for playing")) << callerScreen();
        EXPECT_EQ(hostWaitExit(door, exitMs), 0) << callerScreen();
    }

    // Every round's line ran whole to its "*"; every clear was a form feed
    // and the ANSI clear after it; the corrected start level was echoed; the
    // name's 255 in the farewell went out as the line carries it, doubled
    // on a telnet line and alone elsewhere.
    void expectTheGameAsPlayed(bool telnet) {
        const std::string reversed(levelLine.rbegin(), levelLine.rend());
        ASSERT_EQ(lineRows.size(), 5u);
        for (const std::string& row : lineRows)
            EXPECT_TRUE(row == levelLine + "*" || row == reversed + "*") << row;
        const std::string bytes = telnet ? withoutTelnet(door.proc.caller.bytes) : door.proc.caller.bytes;
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\x0c'), 13);
        EXPECT_EQ(countOf(bytes, "\x0c\x1b[2J\x1b[H"), 13u);
        EXPECT_NE(bytes.find("-->3\b \b21\r\n"), std::string::npos) << "the DEL correction was not echoed";
        EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), ranksAfterOneGame);
        const std::string name = "Thanks for playing Clayvorantis John Smith" + (telnet ? iac + iac : iac) + "\r\n";
        EXPECT_NE(door.proc.caller.bytes.find(name), std::string::npos);
    }
};

TEST_F(RemoteConnections, RawTelnetOnAHandedOverSocket) {
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", lastName, "1", "45"));
    ASSERT_TRUE(start(RemoteLine::socketOnFd5));
    // What a client sends as a connection starts: it asks the door to echo
    // and offers its window size.
    hostSend(door, iac + DO + echo + iac + WILL + naws);

    GameKeys keys;
    keys.welcome = iac + NOP + iac + iac;        // the byte 255 is the key
    keys.instructions = sga + " ";               // completes an IAC DO sent before
    keys.scoring = crNul;
    keys.rankings = iac + SB + naws + std::string("\0\x50\0\x19", 4) + iac + SE + "\r\n";
    keys.startLevel = "3\x7f" + iac + WILL + ttype + "2" + iac + SB + ttype + std::string("\0ANSI", 5) + iac + SE +
                      "1" + crNul;
    keys.round = crNul;
    keys.average = "\r\n";
    keys.title = iac + WONT + echo + crNul;
    keys.finalRankings = " " + iac + DONT + sga;
    // A client that asks for a refused option again and again.
    std::string repeated;
    for (int i = 0; i < 1000; ++i) repeated += iac + DO + ttype;
    playGame(keys, {repeated, iac + DO});
    if (HasFatalFailure()) return;
    expectTheGameAsPlayed(true);

    const std::string& bytes = door.proc.caller.bytes;
    // The door's answers: ECHO and SUPPRESS-GO-AHEAD taken, NAWS and TTYPE
    // refused, each once however often asked; a DONT of an option in force
    // answered WONT.
    EXPECT_EQ(countOf(bytes, iac + WONT + ttype), 1u);
    EXPECT_EQ(countOf(bytes, iac + WILL + echo), 1u);
    EXPECT_EQ(countOf(bytes, iac + DONT + naws), 1u);
    EXPECT_EQ(countOf(bytes, iac + WILL + sga), 1u);
    EXPECT_EQ(countOf(bytes, iac + DONT + ttype), 1u);
    EXPECT_EQ(countOf(bytes, iac + WONT + sga), 1u);
    // The name's 255 went out doubled on every screen that shows it.
    EXPECT_EQ(countOf(bytes, "Smith" + iac + "\r\n"), 0u);
    EXPECT_EQ(hostReadFile(dir, "door-stderr.txt"), "");
}

size_t logCount(const std::string& dir, const std::string& text) { return countOf(hostReadFile(dir, "CLAYV.LOG"), text); }

const std::string noTelnetNote = "carries no telnet";

// A host that took telnet out and handed the socket over as if it carried
// it: the caller's first 255 comes before a byte that is no telnet command
// (here Ctrl-A, which the door drops), and from then on the caller's bytes
// are keys as sent and the door's 255 goes out alone. The whole game plays.
TEST_F(RemoteConnections, ASocketWithoutTelnetShowsItByTheCallersByte255) {
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", lastName, "1", "45"));
    ASSERT_TRUE(start(RemoteLine::socketOnFd5));

    GameKeys keys;
    keys.welcome = iac + "\x01";  // the 255 answers the prompt
    keys.instructions = crNul;
    keys.scoring = iac;            // a lone 255 is a key now
    keys.rankings = crNul;
    keys.startLevel = "3\x7f" "21" + crNul;
    keys.round = crNul;
    keys.average = "\r\n";
    keys.title = crNul;
    keys.finalRankings = " ";
    playGame(keys);
    if (HasFatalFailure()) return;
    expectTheGameAsPlayed(false);

    EXPECT_EQ(logCount(dir, noTelnetNote), 1u) << hostReadFile(dir, "CLAYV.LOG");
    EXPECT_EQ(hostReadFile(dir, "door-stderr.txt"), "");
}

// Synchronet's Socket I/O: its DOOR32.SYS (as Synchronet 3.22 writes it)
// names the socket and the host, whose sockets carry no telnet. The
// caller's 255 is a key from the first byte: a lone one answers "any key",
// and 255 "1" Enter at the start level's prompt is echoed whole.
TEST_F(RemoteConnections, SynchronetsSocketCarriesTheCallersBytesAsTheyAre) {
    std::vector<std::string> control = rbbsControl;
    for (std::string& line : control)
        if (line == "BBSTYPE RBBS") line = "BBSTYPE DOOR32";
    ASSERT_TRUE(makeFolder(control));
    hostWriteFile(dir, "DOOR32.SYS",
                  "2\n17\n38400\nSynchronet BBS for Linux  Version 3.22a\n4\nMartha J Canary\nCalamity Jane\n50\n239\n1\n1\n");
    HostDoorStart onFd17 = remoteStart(RemoteLine::socketOnFd5, {RANGEDOOR_PATH, "1", dir + "/DOOR32.SYS"}, dir);
    onFd17.callerFd = 17;
    onFd17.env.clear();
    ASSERT_TRUE(hostSessionStart(door, onFd17));

    ASSERT_TRUE(press("welcomes you to", "any key to continue", iac, "simulation")) << callerScreen();
    ASSERT_TRUE(press("simulation", "any key to continue", " ", "scoring goes")) << callerScreen();
    ASSERT_TRUE(press("scoring goes", "any key to continue", " ", "Rankings")) << callerScreen();
    ASSERT_TRUE(press("Rankings", "Hit any key", " ", "What level")) << callerScreen();
    ASSERT_TRUE(waitFor(door.caller, "What level", "-->")) << callerScreen();
    hostPump(door, 50);
    size_t from = door.caller.bytes.size();
    hostSend(door, iac + "1\r");
    // The 255 is no digit: echoed as "." with the "1", and asked again.
    EXPECT_TRUE(hostWaitBytes(door, door.caller, ".1\r\n-->", stepMs, from)) << callerScreen();

    const std::string& bytes = door.proc.caller.bytes;
    for (const std::string& verb : {WILL, WONT, DO, DONT}) EXPECT_EQ(bytes.find(iac + verb), std::string::npos);
    hostHangUp(door);
    EXPECT_EQ(hostWaitExit(door, exitMs), 0);
    EXPECT_EQ(logCount(dir, noTelnetNote), 0u) << hostReadFile(dir, "CLAYV.LOG");
}

// The host listens on a port of its own and waits for the door to connect;
// the door runs on a pseudo-terminal whose output the host discards.
struct ConnectBack : RemoteConnections {
    int listener = -1;
    void TearDown() override {
        if (listener >= 0) close(listener);
        RemoteConnections::TearDown();
    }

    // A listening socket on 127.0.0.1; its port, 0 when none.
    int listen() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (listener < 0) return 0;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return 0;
        return ntohs(address.sin_port);
    }

    // The door's connection, taken as the caller's line: the pty it was
    // started on becomes the side the host only reads.
    bool acceptDoor(int timeoutMs) {
        long long deadline = hostNowMs() + timeoutMs;
        int fd = -1;
        while ((fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) < 0) {
            if (hostNowMs() >= deadline || door.proc.exited) return false;
            hostPump(door, 5);
        }
        hostScreenFree(door.caller);
        door.proc.sysop = door.proc.caller;
        hostScreenOpen(door.sysop, 25, 80, hostLocalTerminal);
        hostScreenAttach(door.sysop, door.proc.sysop);
        door.proc.caller = HostSide();
        door.proc.caller.kind = HostLine::socket;
        door.proc.caller.fd = fd;
        hostScreenOpen(door.caller, 25, 80, hostAnsiCaller);
        hostScreenAttach(door.caller, door.proc.caller);
        return true;
    }
};

TEST_F(ConnectBack, TheDoorConnectsToTheHostsPortAndPlaysThere) {
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", lastName, "1", "45"));
    int port = listen();
    ASSERT_NE(port, 0);
    HostDoorStart start;
    start.args = {RANGEDOOR_PATH, "1"};
    start.dir = dir;
    start.env = {"CLAYV_LINE=tcp:127.0.0.1:" + std::to_string(port)};
    ASSERT_TRUE(hostSessionStart(door, start));
    ASSERT_TRUE(acceptDoor(10000)) << "the door did not connect";

    // The host has taken telnet out but passes on the NUL of a telnet CR NUL.
    GameKeys keys;
    keys.welcome = " ";
    keys.instructions = crNul;
    keys.scoring = "\r\n";
    keys.rankings = crNul;
    keys.startLevel = "3\x7f" "21" + crNul;
    keys.round = crNul;
    keys.average = crNul;
    keys.title = "\r\n";
    keys.finalRankings = " ";
    playGame(keys);
    if (HasFatalFailure()) return;
    expectTheGameAsPlayed(false);

    // No telnet here: the 255 goes out alone and nothing is negotiated.
    const std::string& bytes = door.proc.caller.bytes;
    EXPECT_EQ(bytes.find(iac + iac), std::string::npos);
    for (const std::string& verb : {WILL, WONT, DO, DONT}) EXPECT_EQ(bytes.find(iac + verb), std::string::npos);
    // The pty carried the sysop's screen, never the game's stream to the caller.
    EXPECT_EQ(door.proc.sysop.bytes.find("\x0c\x1b[2J"), std::string::npos);
}

TEST_F(ConnectBack, APortNobodyListensOnEndsTheDoor) {
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", "SMITH", "1", "45"));
    int port = listen();
    ASSERT_NE(port, 0);
    close(listener);
    listener = -1;
    HostDoorStart start;
    start.args = {RANGEDOOR_PATH, "1"};
    start.dir = dir;
    start.env = {"CLAYV_LINE=tcp:127.0.0.1:" + std::to_string(port)};
    ASSERT_TRUE(hostSessionStart(door, start));
    EXPECT_EQ(hostWaitExit(door, 10000), exitNoCallerLine);
    EXPECT_NE(hostReadFile(dir, "CLAYV.LOG").find("CLAYV_LINE=tcp:127.0.0.1:" + std::to_string(port) +
                                                  " could not be opened"),
              std::string::npos);
    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), "");
}

}  // namespace
