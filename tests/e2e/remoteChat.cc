// The sysop chats with a remote caller through the door's own terminal:
// Alt-C typed there opens the chat at the welcome's prompt, each side's
// typing shows on both screens in its own colour, the caller's ESC ends it,
// and the game goes on where it waited.
#include <sys/stat.h>

#include <string>

#include "tests/e2e/remoteFixture.h"

namespace {

using namespace remote;

struct RemoteChat : RemoteFixture {
    // One side types; true once the caller has received the echo.
    bool typed(bool bySysop, const std::string& keys, const std::string& echo) {
        size_t from = door.caller.bytes.size();
        if (bySysop)
            hostSysopTypes(door, keys);
        else
            hostSend(door, keys);
        return hostWaitBytes(door, door.caller, echo, stepMs, from);
    }
};

TEST_F(RemoteChat, BothSidesTypeThenTheCallersEscEndsIt) {
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith", "1", "45"));
    ASSERT_TRUE(start(RemoteLine::socketOnStdio));
    ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
    ASSERT_TRUE(waitFor(door.sysop, "welcomes you to", "any key to continue")) << callerScreen();
    hostPump(door, 100);
    size_t chatStart = door.caller.bytes.size();

    hostSysopTypes(door, "\x1b" "c");
    const std::string opening = "Chat mode enabled. ESC exits.";
    ASSERT_TRUE(waitFor(door.caller, opening)) << callerScreen();
    ASSERT_TRUE(waitFor(door.sysop, opening)) << callerScreen();
    ASSERT_TRUE(typed(true, "Hi ", "Hi ")) << callerScreen();
    ASSERT_TRUE(typed(false, "yo\r", "yo\r\n")) << callerScreen();
    ASSERT_TRUE(typed(true, "ok", "ok")) << callerScreen();
    ASSERT_TRUE(waitFor(door.sysop, opening, "ok")) << callerScreen();

    // Light red for the opening, light blue for the sysop, yellow for the
    // caller, switched at each change of typist; at the closing ESC the
    // door's normal colour again, the ESC itself not echoed (a bare ESC
    // would make the caller's terminal show the colour change as text).
    EXPECT_TRUE(typed(false, "\x1b", "\x1b[0;37m")) << callerScreen();
    EXPECT_EQ(door.caller.bytes.substr(chatStart),
              "\r\n\x1b[1;31m" + opening + "\r\n\x1b[1;34mHi \x1b[1;33myo\r\n\x1b[1;34mok\x1b[0;37m");
    for (HostScreen* side : {&door.caller, &door.sysop}) {
        int row = hostScreenRowOf(*side, opening);
        EXPECT_EQ(hostScreenRow(*side, row + 1), "Hi yo") << callerScreen();
        EXPECT_EQ(hostScreenRow(*side, row + 2), "ok") << callerScreen();
    }

    // The welcome's prompt still waits for its key.
    hostPump(door, 200);
    EXPECT_EQ(hostScreenRowOf(door.caller, "simulation"), 0);
    ASSERT_TRUE(press(opening, "ok", " ", "simulation")) << callerScreen();
    EXPECT_TRUE(waitFor(door.sysop, "simulation", "any key to continue")) << callerScreen();
    hostHangUp(door);
    EXPECT_EQ(hostWaitExit(door, exitMs), 0);
}

// The sysop's Alt-D and, a moment after it, the caller's key: the door
// reads the caller's byte into its line while it takes the sysop's earlier
// key and starts the shell. The key waits for the game, which takes it once
// the shell has ended.
TEST_F(RemoteChat, ACallersKeyTypedAsTheShellStartsWaitsForTheGame) {
    ASSERT_TRUE(makeFolder());
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("John", "Smith", "1", "45"));
    hostWriteFile(dir, "shell.sh", "#!/bin/sh\nsleep 1\n");
    ASSERT_EQ(chmod((dir + "/shell.sh").c_str(), 0755), 0);
    HostDoorStart start = remoteStart(RemoteLine::socketOnStdio, {RANGEDOOR_PATH, "1"}, dir);
    start.caller = HostLine::pty;
    start.callerFd = 5;
    start.env = {"CLAYV_LINE=/proc/self/fd/5", "COMSPEC=" + dir + "/shell.sh"};
    ASSERT_TRUE(hostSessionStart(door, start));
    ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
    hostPump(door, 100);

    hostSysopTypes(door, "\x1b" "d");
    hostSend(door, "k");
    ASSERT_TRUE(hostWaitBytes(door, door.caller, "Sysop dropping to Dos, please stand-by....", stepMs))
        << callerScreen();
    EXPECT_TRUE(waitFor(door.caller, "simulation", "", 8000)) << callerScreen();
    hostHangUp(door);
    EXPECT_EQ(hostWaitExit(door, exitMs), 0);
}

}  // namespace
