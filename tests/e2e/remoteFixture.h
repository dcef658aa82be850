// The door folder and the door started in it as a BBS host starts it, with
// the caller's and the sysop's screens waited on and typed into.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/ptyHarness.h"
#include "tests/e2e/remoteHost.h"

namespace remote {

const int stepMs = 15000;  // longest silence of the door between two screens
const int exitMs = 5000;

inline const std::vector<std::string> rbbsControl = {
    "SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE RBBS", "COMPORT 1", "STATUS ON", "COLOR1",
};

// A DORINFO drop file as RBBS writes it for a caller on COM1.
inline std::string dorinfo(const std::string& first, const std::string& last, const std::string& graphics,
                           const std::string& minutes) {
    return remoteDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", first, last, "SOMEWHERE",
                        graphics, "100", minutes});
}

inline std::string centred(const std::string& text) { return std::string(40 - text.size() / 2, ' ') + text; }

struct RemoteFixture : ::testing::Test {
    RemoteDoor door;
    std::string dir;

    void TearDown() override {
        remoteClose(door);
        removeTree(dir);
    }

    // A folder with the control file; false when it could not be made.
    bool makeFolder(const std::vector<std::string>& control = rbbsControl) {
        dir = remoteDoorFolder(control);
        return !dir.empty();
    }

    bool start(RemoteLine kind, const std::vector<std::string>& parameters = {"1"}) {
        std::vector<std::string> args = {RANGEDOOR_PATH};
        args.insert(args.end(), parameters.begin(), parameters.end());
        return remoteStart(door, kind, args, dir);
    }

    // Waits until the side shows anchor and, when below is given, a row at or
    // under the anchor's shows below.
    bool waitFor(RemoteScreen& side, const std::string& anchor, const std::string& below = "",
                 int timeoutMs = stepMs) {
        long long deadline = remoteNowMs() + timeoutMs;
        for (;;) {
            int row = remoteRowOf(side, anchor);
            if (row && (below.empty() || remoteRowOf(side, below, row))) return true;
            if (remoteNowMs() >= deadline || door.exited) return false;
            remotePump(door, 5);
        }
    }

    // The caller answers a prompt: a moment after it came up, the key; when
    // the screen does not move on to next, the key again (a key typed before
    // the door's wait began is dropped by the wait, as typed-ahead keys are).
    bool press(const std::string& anchor, const std::string& below, const std::string& key,
               const std::string& next) {
        if (!waitFor(door.caller, anchor, below)) return false;
        remotePump(door, 50);
        for (int attempt = 0; attempt < 4; ++attempt) {
            remoteCallerSends(door, key);
            if (waitFor(door.caller, next, "", 2000)) return true;
        }
        return false;
    }

    std::string callerScreen() { return "caller:\n" + remoteText(door.caller) + "\nsysop:\n" + remoteText(door.sysop); }
};

}  // namespace remote
