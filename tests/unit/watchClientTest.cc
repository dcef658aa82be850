// rangedoor /WHO and /WATCH n against the test double's nodes/: the rows a
// listing gives each door, what the sysop is told of a fault, how a watch
// ends, and where the watcher's note goes on the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/watchProtocol.h"
#include "platform/fake/fakePlatform.h"
#include "platform/fake/fakeStandardOutput.h"
#include "platform/fake/fakeWatchLink.h"
#include "tests/host/hostScreen.h"
#include "watch/watch.h"

namespace {

// Expected and sent bytes both come from the codec's own routine, so these tests settle which
// frames pass and in what order, not how a frame is laid out.
std::string frame(uint8_t type, const std::string& payload) {
    std::string out;
    watchAppendFrame(out, type, payload);
    return out;
}

// The fakes are shared by the whole program, so each test starts from empty ones. Tests that loop
// over a table reset again for each row, or the doors and the clock of one row would carry over
// into the next.
struct WatchClient : ::testing::Test {
    void SetUp() override {
        fakeReset();
        fakeStandardOutput.clear();
        fakeStandardError.clear();
    }
};

// A door that answers a lister's query with its status and closes.
void answers(const std::string& name, const std::string& status) {
    FakeWatchDoor& door = fakeWatchDoor(name);
    // Time 0 makes the status readable as soon as the link is up, so a door set up this way costs
    // the listing no waiting.
    fakeWatchDoorSends(door, 0, frame(watchInfo, status));
    door.closes = true;
}

TEST_F(WatchClient, WhoGivesEachDoorItsRowAndEachSilenceItsReason) {
    // The status holds node, caller, time left, doing and start time, parted by tabs; the listing
    // prints the start time before the doing. This door is named first but must come last, since
    // 10 sorts after 9 as a number and before 2 as text. Byte \x94 comes out as a UTF-8 ö, and the
    // bell as a question mark.
    answers("10.sock", "10\tJ\x94RG\t\tintro\a\t11:59:00");
    answers("2.sock", "2\tJANE ROE\t45:00\tlevel 2, round 3\t12:00:05");
    // A second number in the socket's name is shown as the pid of an older door on the same node.
    // It gets a row of its own after the plain 2.sock and does not replace it.
    answers("2-4242.sock", "2\tOLD ONE\t3:00\tchat\t11:00:00");
    // A socket with no door behind it gets no row at all, unlike the faults below, which each get
    // one with the reason.
    fakeWatchDoor("3.sock").fault = watchLinkNoDoor;
    fakeWatchDoor("4.sock").fault = watchLinkNoAnswer;
    FakeWatchDoor& stranger = fakeWatchDoor("5.sock");
    stranger.fault = watchLinkStranger;
    stranger.peer = WatchUser{1001, "mallory"};
    fakeWatchDoor("6.sock").fault = watchLinkNotSocket;
    // Closing without a word and staying silent are told apart: node 7 is reported as soon as it
    // hangs up, node 8 when its wait runs out.
    fakeWatchDoor("7.sock").closes = true;
    fakeWatchDoor("8.sock");  // links, and never answers
    FakeWatchDoor& failing = fakeWatchDoor("9.sock");
    failing.fault = watchLinkSystemError;
    failing.systemError = "Permission denied";
    // A name counts as a door's when it is a number, or two numbers joined by a dash, before
    // .sock. These miss that form, by a missing pid, a third number or six digits, and are passed
    // over without a row.
    fakeWatchLinks.otherNames = {".", "..", "x.sock", "1-.sock", "123456.sock", "1-2-3.sock", "README"};

    EXPECT_EQ(watchWho(), 0);
    EXPECT_EQ(fakeStandardOutput,
              "Node  Caller                          Left    Since     Doing\n"
              "2     JANE ROE                        45:00   12:00:05  level 2, round 3\n"
              "2     OLD ONE                         3:00    11:00:00  older door (pid 4242), still running: chat\n"
              "4                                                       node 4 does not answer\n"
              "5                                                       nodes/5.sock is answered by user mallory, "
              "not by nodes/'s owner; not using it\n"
              "6                                                       nodes/6.sock is not a socket\n"
              "7                                                       node 7 closed the connection unanswered\n"
              "8                                                       node 8 does not answer\n"
              "9                                                       Permission denied\n"
              "10    JöRG                                   11:59:00  intro?\n");
    EXPECT_EQ(fakeStandardError, "");
    // The silent door was given its second, and no more.
    EXPECT_EQ(fake.nowMicros, 1000000);
    // A listing asks with a single query frame of empty payload and sends no hello, which is what
    // opens a watch.
    EXPECT_EQ(fakeWatchLinks.doors[1].received, frame(watchQuery, ""));
}

TEST_F(WatchClient, WhoTellsAStrangerWhoMayAskWhenADoorHangsUpOnThem) {
    fakeWatchDoor("1.sock").closes = true;
    // Node 7 in the test above hangs up in the same way. What changes the reason given is that the
    // asker is now neither the owner nor root.
    fakeWatchLinks.folder.asOwnerOrRoot = false;
    EXPECT_EQ(watchWho(), 0);
    // The node number and its blank plus 54 more make 56 columns, the widths 6, 32, 8 and 10 of
    // the four columns before Doing.
    EXPECT_NE(fakeStandardOutput.find("1 " + std::string(54, ' ') + "not allowed: only user sysop and root may ask\n"),
              std::string::npos)
        << fakeStandardOutput;
}

TEST_F(WatchClient, WhoWithNoDoorRunningSaysSo) {
    EXPECT_EQ(watchWho(), 0);  // no nodes/ at all
    // A folder holding a dead socket and a stray file reads the same as no folder: one sentence,
    // no heading, and exit code 0. The output of both calls is gathered and compared below.
    fakeWatchDoor("1.sock").fault = watchLinkNoDoor;
    fakeWatchLinks.otherNames = {"notes.txt"};
    EXPECT_EQ(watchWho(), 0);
    EXPECT_EQ(fakeStandardOutput, "No node is running in this folder.\nNo node is running in this folder.\n");

    // A folder that cannot be listed is a failure, not an empty listing, so it goes to standard
    // error with exit code 1.
    fakeWatchLinks.listError = "Permission denied";
    EXPECT_EQ(watchWho(), 1);
    EXPECT_EQ(fakeStandardError, "rangedoor: cannot read nodes/: Permission denied\n");
}

TEST_F(WatchClient, AnUntrustedNodesFolderIsRefusedWithItsFault) {
    struct Case {
        WatchFolderVerdict verdict;
        // An owner without a name is told by number: {1001, ""} gives "user id 1001", while {1001,
        // "mallory"} gives "user mallory".
        WatchUser owner;
        // Fills both flags that end WatchFolder below. When it is set, the stranger message also
        // names the door folder's owner as someone nodes/ could have belonged to.
        bool asRoot;
        std::string told;
    };
    const std::vector<Case> cases = {
        {watchFolderUnexamined, {0, ""}, false, "cannot examine nodes/: Permission denied"},
        {watchFolderLink, {1000, "sysop"}, false, "nodes/ is a symbolic link, not a folder; not using it"},
        {watchFolderNotFolder, {1000, "sysop"}, false, "nodes/ is not a folder; not using it"},
        {watchFolderStranger, {1001, ""}, false,
         "nodes/ belongs to user id 1001, not to you; only that user and root may use its console"},
        {watchFolderStranger, {1001, "mallory"}, true,
         "nodes/ belongs to user mallory, not to you or the door folder's owner; only that user and root may use "
         "its console"},
        {watchFolderShared, {1000, "sysop"}, false,
         "nodes/ may be written by users other than its owner; not using it"},
    };
    for (const Case& c : cases) {
        fakeReset();
        fakeWatchDoor("1.sock");
        // Each row carries the system's error text, yet just the unexamined folder may repeat it;
        // in any other row it would spoil the exact comparison below.
        fakeWatchLinks.folder = WatchFolder{c.verdict, "Permission denied", c.owner, c.asRoot, c.asRoot};
        fakeStandardError.clear();
        EXPECT_EQ(watchWho(), 1) << c.told;
        EXPECT_EQ(watchNode("1"), 1) << c.told;
        // Both commands must refuse in the same words, so the one line is expected twice.
        EXPECT_EQ(fakeStandardError, "rangedoor: " + c.told + "\nrangedoor: " + c.told + "\n");
        // The folder is judged before any socket in it is used: the door that waits there has not
        // been linked to once.
        EXPECT_EQ(fakeWatchLinks.doors[0].links, 0) << c.told;
    }
}

TEST_F(WatchClient, AWatchThatCannotBeginSaysWhy) {
    struct Case {
        std::string node;
        WatchLinkFault fault;   // of nodes/3.sock; watchLinkUp: no such socket
        // 2 is for an argument that is no node number, 1 for a good number whose node cannot be
        // watched. Six digits are already too many, as in the socket names of a listing.
        int code;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"", watchLinkUp, 2, "/WATCH takes a node number, e.g. /WATCH 1"},
        {"x", watchLinkUp, 2, "/WATCH takes a node number, e.g. /WATCH 1"},
        {"1a", watchLinkUp, 2, "/WATCH takes a node number, e.g. /WATCH 1"},
        {"123456", watchLinkUp, 2, "/WATCH takes a node number, e.g. /WATCH 1"},
        {"3", watchLinkUp, 1, "node 3 is not running here"},
        {"3", watchLinkNoDoor, 1, "node 3 is not running here"},
        {"3", watchLinkNoAnswer, 1, "node 3 does not answer"},
        {"3", watchLinkSystemError, 1, "cannot reach node 3: File name too long"},
        {"3", watchLinkNotSocket, 1, "nodes/3.sock is not a socket"},
        {"3", watchLinkStranger, 1, "nodes/3.sock is answered by user id 1001, not by nodes/'s owner; not using it"},
    };
    for (const Case& c : cases) {
        fakeReset();
        // In the watchLinkUp rows nodes/ exists but holds another node's socket, so a good number
        // has to be looked up and missed.
        FakeWatchDoor& door = fakeWatchDoor(c.fault == watchLinkUp ? "4.sock" : "3.sock");
        if (c.fault != watchLinkUp) door.fault = c.fault;
        // The error text and the peer are set for every row, and each shows up in the message of
        // its own fault alone.
        door.systemError = "File name too long";
        door.peer = WatchUser{1001, ""};
        fakeStandardError.clear();
        EXPECT_EQ(watchNode(c.node), c.code) << c.told;
        EXPECT_EQ(fakeStandardError, "rangedoor: " + c.told + "\n");
    }
    fakeReset();
    fakeStandardError.clear();
    EXPECT_EQ(watchNode("3"), 1);  // no nodes/ at all
    EXPECT_EQ(fakeStandardError, "rangedoor: node 3 is not running here\n");
}

TEST_F(WatchClient, AWatchEndsWithWhatBecameOfTheNode) {
    // Each watch is to open with this hello, so the received field of a row lists just what
    // follows it.
    const std::string hello = frame(watchHello, watchHelloPayload(25, 80));
    const std::string output = frame(watchOutput, "\x1b[1;1HLEVEL 1");
    struct Case {
        std::string sent;       // by the door, at once
        bool closes;
        // Three closings without an end frame are told apart. A close before any output means the
        // node refused; a close after output with the door still there means the watcher was
        // dropped; with the door gone as well, the door itself went away.
        bool gone;              // the door is gone once the link has closed
        std::string keys;       // typed at 1 s
        // The watcher's own exit code, not the node's: a node that ended with code 3 still gives 0
        // here, as does a detach. A refusal, a drop or a lost door gives 1.
        int code;
        std::string message;
        std::string received;   // by the door after the hello
    };
    // The first byte of an end payload is the node's exit code and the rest is the reason. The
    // length 15 keeps the leading zero byte and the 14 characters behind it, where a plain C
    // string would stop at once. In a reason the escape byte is shown as a question mark, so
    // "\x1b[2J" cannot clear the watcher's screen. Of the typed "ab", Ctrl-], "cd", the arrow key
    // and "ab" go out in one keys frame, then the detach; "cd" is not sent.
    const std::vector<Case> cases = {
        {output + frame(watchEnd, std::string("\0caller hung up", 15)), false, false, "", 0,
         "Node 1 has ended: caller hung up (exit code 0).", ""},
        {frame(watchEnd, "\x03"), false, false, "", 0, "Node 1 has ended (exit code 3).", ""},
        {frame(watchEnd, "\x01J\x94RG left\x1b[2J"), false, false, "", 0,
         "Node 1 has ended: JöRG left?[2J (exit code 1).", ""},
        {"", true, false, "", 1, "Node 1 refused the console.", ""},
        {output, true, false, "", 1, "Node 1 dropped this watcher, which fell behind; it plays on.", ""},
        {output, true, true, "", 1, "The door of node 1 went away.", ""},
        {output, false, false, "\x1b[A" "ab\x1d" "cd", 0, "Detached from node 1; it plays on.",
         frame(watchKeys, "\x1b[Aab") + frame(watchDetach, "")},
        {output, false, false, "\x1d", 0, "Detached from node 1; it plays on.", frame(watchDetach, "")},
    };
    for (const Case& c : cases) {
        fakeReset();
        fakeStandardOutput.clear();
        // Without a terminal the closing message comes with no cursor moves, so standard output
        // must equal the message alone.
        fakeWatchLinks.outputIsTerminal = false;
        FakeWatchDoor& door = fakeWatchDoor("1.sock");
        fakeWatchDoorSends(door, 0, c.sent);
        door.closes = c.closes;
        door.goneOnceClosed = c.gone;
        fakeWatchKeysAt(1000000, c.keys);
        EXPECT_EQ(watchNode("1"), c.code) << c.message;
        EXPECT_EQ(fakeStandardOutput, c.message + "\n");
        EXPECT_EQ(door.received, hello + c.received) << c.message;
        // However the watch ended, the terminal has been given back.
        EXPECT_TRUE(fake.terminalStopped);
    }
}

TEST_F(WatchClient, AWatcherWhoseTerminalGoesDetachesAndSaysSo) {
    FakeWatchDoor& door = fakeWatchDoor("1.sock");
    fakeWatchLinks.outputIsTerminal = false;
    // The door here sends nothing and stays open, so the lost terminal is what ends this watch.
    fakeWatchLinks.terminalGoneMicros = 2000000;
    EXPECT_EQ(watchNode("1"), 1);
    EXPECT_EQ(fakeStandardOutput, "The terminal went away; detached from node 1.\n");
    // The door is still told of the detach, though nobody is left at the terminal.
    EXPECT_EQ(door.received, frame(watchHello, watchHelloPayload(25, 80)) + frame(watchDetach, ""));
    // The clock stands at the moment of the loss: the watch does not wait on after it.
    EXPECT_EQ(fake.nowMicros, 2000000);
}

// On a terminal as tall as the node's screen the note covers the status line
// for three seconds after it is given; on a taller one it has the row below.
// The watch's last word goes where the note was, or below the picture.
TEST_F(WatchClient, TheNoteCoversTheStatusLineOnlyWhereThereIsNoRowBelow) {
    struct Case {
        int rows;
        int64_t noteMicros;   // the door's own note, -1 none
        int64_t endMicros;
        std::string rowOfStatus;
        std::string rowBelow;
        std::string lastWordAt;
    };
    const std::string watching = "Watching node 1. Ctrl-] detaches; the door plays on.";
    // The watcher's own note is there from the start, so with 25 rows it still covers the status
    // line at 2 s and has gone by 4 s. The door's note of 3.5 s lasts until 6.5 s: it is seen at 5
    // s and gone at 7 s. With 26 rows the note has row 26 to itself and stays. The last word first
    // moves down a line from row 25, or else wipes row 26 and takes its place.
    const std::vector<Case> cases = {
        {25, -1, 2000000, watching, "", "\x1b[25;1H\x1b[0m\r\n\x1b[2K"},
        {25, -1, 4000000, "STATUS LINE", "", "\x1b[25;1H\x1b[0m\r\n\x1b[2K"},
        {25, 3500000, 5000000, "Sysop is here", "", "\x1b[25;1H\x1b[0m\r\n\x1b[2K"},
        {25, 3500000, 7000000, "STATUS LINE", "", "\x1b[25;1H\x1b[0m\r\n\x1b[2K"},
        {26, -1, 2000000, "STATUS LINE", watching, "\x1b[26;1H\x1b[0m\x1b[2K"},
        {26, -1, 4000000, "STATUS LINE", watching, "\x1b[26;1H\x1b[0m\x1b[2K"},
    };
    for (const Case& c : cases) {
        fakeReset();
        fakeStandardOutput.clear();
        fake.terminalRows = c.rows;
        FakeWatchDoor& door = fakeWatchDoor("1.sock");
        // Drawn at 0.5 s, while the note covers row 25 of the shorter terminal. Since the row must
        // read STATUS LINE at 4 s, text that arrives under a note has to be kept and put back.
        fakeWatchDoorSends(door, 500000, frame(watchOutput, "\x1b[25;1HSTATUS LINE"));
        if (c.noteMicros >= 0) fakeWatchDoorSends(door, c.noteMicros, frame(watchNote, "Sysop is here"));
        // A single zero byte is exit code 0 with no reason, hence no colon in the message below.
        fakeWatchDoorSends(door, c.endMicros, frame(watchEnd, std::string(1, '\0')));
        EXPECT_EQ(watchNode("1"), 0);
        // The picture is gathered apart from standard output. Replaying its bytes on a screen of
        // the same height checks what the watcher sees, not which sequences drew it.
        std::string seen = hostScreenOf(fakeWatchLinks.drawn, c.rows, 80);
        std::vector<std::string> rows;
        size_t start = 0;
        for (size_t end; (end = seen.find('\n', start)) != std::string::npos; start = end + 1) {
            rows.push_back(seen.substr(start, end - start));
        }
        // The last row has no line feed behind it, so the loop leaves it over.
        rows.push_back(seen.substr(start));
        // Makes index 24, and 25 on the taller terminal, exist even if the screen text has fewer
        // lines; a row that is not there then compares as empty.
        rows.resize(static_cast<size_t>(c.rows));
        EXPECT_EQ(rows[24], c.rowOfStatus) << c.rows << " rows, end at " << c.endMicros;
        // With 25 rows there is no index 25 to read.
        if (c.rows > 25) {
            EXPECT_EQ(rows[25], c.rowBelow);
        }
        EXPECT_EQ(fakeStandardOutput, c.lastWordAt + "Node 1 has ended (exit code 0).\n") << c.rows;
    }
}

}  // namespace
