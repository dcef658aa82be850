// Shared set-up for the tests of the sysop utilities on the platform test
// double.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "codec/screen.h"
#include "platform/fake/fakePlatform.h"

// Runs a utility on the given local keys: the exit code, 0 when it returns
// for its orderly end. A utility that waits for more keys than it was given,
// or leaves some unread, fails the test.
inline int utilityRunOnKeys(void (*utility)(), const std::string& keys, const char* what) {
    fakeType(keys);
    try {
        utility();
    } catch (const FakeProgramExit& exit) {
        return exit.code;
    } catch (const FakeStall&) {
        ADD_FAILURE() << "the " << what << " waited for more keys";
        return -1;
    }
    EXPECT_TRUE(fake.localKeys.empty()) << "keys left over";
    return 0;
}

// A row of the local screen without its trailing blanks.
inline std::string screenRowTrimmed(int row) {
    std::string text = screenRowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}
