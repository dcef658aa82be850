// Shared set-up for tests of the door runtime on the platform test double.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "codec/screen.h"
#include "door/state/doorState.h"
#include "platform/fake/fakePlatform.h"
#include "tests/remoteDoor.h"

// The exit code when the operation ended the program, -1 when it returned.
template <typename Operation>
int exitCodeOf(Operation operation) {
    try {
        operation();
    } catch (const FakeProgramExit& end) {
        return end.code;
    }
    return -1;
}

// A row of the local screen without its trailing blanks.
inline std::string screenRowTrimmed(int row) {
    std::string text = screenRowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Microseconds from milliseconds and seconds, for scheduling keys on the
// fake clock.
constexpr int64_t ms(int64_t milliseconds) { return milliseconds * 1000; }
constexpr int64_t secs(int64_t seconds) { return seconds * 1000000; }
