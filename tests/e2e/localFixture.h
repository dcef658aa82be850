// A program started on a terminal in a folder of its own, as the sysop runs
// one at the console: the folder made before each test and removed after
// it, keys typed and the screen waited on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/hostFiles.h"
#include "tests/host/hostScreen.h"

class LocalFixture : public ::testing::Test {
protected:
    // waitMs: how long the program may take to show what a test waits for.
    explicit LocalFixture(int waitMs) : waitMs(waitMs) {}
    void SetUp() override { dir = hostTempDir(); }
    void TearDown() override {
        hostClose(session);
        hostRemoveTree(dir);
    }

    void writeFile(const std::string& name, const std::string& contents) { hostWriteFile(dir, name, contents); }
    // The file's bytes, "<missing>" when there is none.
    std::string readFile(const std::string& name) { return hostReadFile(dir, name); }

    // args[0] the program's path.
    void start(const std::vector<std::string>& args) { ASSERT_TRUE(hostStartLocal(session, args, dir)); }

    // Types keys and waits until the screen shows text.
    void type(const std::string& keys, const std::string& text) {
        hostSend(session, keys);
        ASSERT_TRUE(hostWaitText(session, session.caller, text, waitMs))
            << "waiting for \"" << text << "\" after typing \"" << keys << "\"; screen:\n"
            << hostScreenText(session.caller);
    }

    // The program has ended with the code and given the terminal back, its
    // modes as they were and the cursor shown.
    void expectEnded(int code) {
        EXPECT_EQ(hostWaitExit(session, waitMs), code);
        EXPECT_TRUE(hostTermiosSane(session.proc.caller));
        EXPECT_TRUE(session.caller.cursorVisible);
    }

    const int waitMs;
    std::string dir;
    HostSession session;
};
