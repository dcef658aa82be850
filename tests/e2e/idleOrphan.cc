// A door nobody listens to: the host keeps the caller's pseudo-terminal open
// after the caller has gone (no hang-up, no signal), and the door, left at
// the start level's line, ends by itself at its idle limit.
#include <string>

#include "tests/e2e/remoteFixture.h"

namespace {

using namespace remote;

struct IdleOrphan : RemoteFixture {};

TEST_F(IdleOrphan, ADoorLeftAtTheStartLevelsLineEndsAtItsIdleLimit) {
    std::vector<std::string> control = rbbsControl;
    control.push_back("IDLEEND 1");
    ASSERT_TRUE(makeFolder(control));
    hostWriteFile(dir, "DORINFO1.DEF", dorinfo("JOHN", "SMITH", "1", "60"));
    ASSERT_TRUE(start(RemoteLine::hostPty));
    ASSERT_TRUE(press("welcomes you to", "any key to continue", " ", "simulation")) << callerScreen();
    ASSERT_TRUE(press("simulation", "any key to continue", " ", "scoring goes")) << callerScreen();
    ASSERT_TRUE(press("scoring goes", "any key to continue", " ", "Rankings")) << callerScreen();
    ASSERT_TRUE(press("Rankings", "Hit any key", " ", "What level")) << callerScreen();
    ASSERT_TRUE(waitFor(door.caller, "What level", "-->")) << callerScreen();
    long long idleSince = hostNowMs();

    // The caller is gone; the host holds the line and says nothing.
    ASSERT_TRUE(hostWaitBytes(door, door.caller, "You have been idle for too long.  Ending program...", 75000))
        << callerScreen();
    EXPECT_EQ(hostWaitExit(door, exitMs), 0);
    long long idled = hostNowMs() - idleSince;
    EXPECT_GE(idled, 59000);
    EXPECT_LE(idled, 70000);
    EXPECT_TRUE(hostScreenRowOf(door.caller, "Thanks for playing Clayvorantis John Smith")) << callerScreen();
    std::string log = hostReadFile(dir, "CLAYV.LOG");
    EXPECT_NE(log.find("end: idle too long, exit code 0"), std::string::npos) << log;
}

}  // namespace
