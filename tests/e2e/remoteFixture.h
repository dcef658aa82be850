// The door folder and the door started in it as a BBS host starts it, with
// the caller's and the sysop's screens waited on and typed into.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

namespace remote {

enum class RemoteLine {
    socketOnStdio,  // standard input and output are the caller's socket; the sysop's pty controls
    socketOnFd5,    // CLAYV_LINE=socket:5; standard input and output are the sysop's terminal
    hostPty,        // standard input, output and error are the caller's pty, the controlling terminal
};

// The door's start as a host makes it for each kind of line; the door's
// standard error goes to door-stderr.txt in its folder when it is not a
// terminal.
inline HostDoorStart remoteStart(RemoteLine kind, const std::vector<std::string>& args, const std::string& dir) {
    HostDoorStart start;
    start.args = args;
    start.dir = dir;
    if (kind == RemoteLine::hostPty) return start;
    start.caller = HostLine::socket;
    start.sysop = true;
    start.control = HostControl::sysop;
    start.errorFile = dir + "/door-stderr.txt";
    if (kind == RemoteLine::socketOnFd5) {
        start.callerFd = 5;
        start.env = {"CLAYV_LINE=socket:5"};
    }
    return start;
}

const int stepMs = 15000;  // longest silence of the door between two screens
const int exitMs = 5000;

inline const std::vector<std::string> rbbsControl = {
    "SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE RBBS", "COMPORT 1", "STATUS ON", "COLOR1",
};

// A DORINFO drop file as RBBS writes it for a caller on COM1.
inline std::string dorinfo(const std::string& first, const std::string& last, const std::string& graphics,
                           const std::string& minutes) {
    return hostDosText({"MYBBS", "SYSOP", "LOCAL", "COM1", "38400 BAUD,N,8,1", "0", first, last, "SOMEWHERE",
                        graphics, "100", minutes});
}

inline std::string centred(const std::string& text) { return std::string(40 - text.size() / 2, ' ') + text; }

struct RemoteFixture : ::testing::Test {
    HostSession door;
    std::string dir;

    void TearDown() override {
        hostClose(door);
        hostRemoveTree(dir);
    }

    // A folder with the control file; false when it could not be made.
    bool makeFolder(const std::vector<std::string>& control = rbbsControl) {
        dir = hostDoorFolder(control);
        return !dir.empty();
    }

    bool start(RemoteLine kind, const std::vector<std::string>& parameters = {"1"}) {
        std::vector<std::string> args = {RANGEDOOR_PATH};
        args.insert(args.end(), parameters.begin(), parameters.end());
        return hostSessionStart(door, remoteStart(kind, args, dir));
    }

    // Waits until the side shows anchor and, when below is given, a row at or
    // under the anchor's shows below.
    bool waitFor(const HostScreen& side, const std::string& anchor, const std::string& below = "",
                 int timeoutMs = stepMs) {
        long long deadline = hostNowMs() + timeoutMs;
        for (;;) {
            int row = hostScreenRowOf(side, anchor);
            if (row && (below.empty() || hostScreenRowOf(side, below, row))) return true;
            if (hostNowMs() >= deadline || door.proc.exited) return false;
            hostPump(door, 5);
        }
    }

    // The caller answers a prompt: a moment after it came up, the key; when
    // the screen does not move on to next, the key again (a key typed before
    // the door's wait began is dropped by the wait, as typed-ahead keys are).
    bool press(const std::string& anchor, const std::string& below, const std::string& key,
               const std::string& next) {
        if (!waitFor(door.caller, anchor, below)) return false;
        hostPump(door, 50);
        for (int attempt = 0; attempt < 4; ++attempt) {
            hostSend(door, key);
            if (waitFor(door.caller, next, "", 2000)) return true;
        }
        return false;
    }

    std::string callerScreen() { return "caller:\n" + hostScreenText(door.caller) + "\nsysop:\n" + hostScreenText(door.sysop); }
};

}  // namespace remote
