// The sysop's console in the platform test double: records what the door
// hands over (the node's status, its ending, the notes for watchers), and
// keeps what the test's watchers send for the door to take at the moments
// they arrive.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/nodeWatch.h"

struct FakeWatchNote {
    int watcher;
    std::string text;
};

struct FakeNodeWatch {
    bool available;              // nodeWatchOpen succeeds
    int openedNode;              // -1 until the door opens its console
    WatchNodeStatus status;      // the last status set
    std::vector<std::string> activities;  // every activity the status showed, in order
    std::string ending;          // the last ending the door gave
    std::deque<NodeWatchInput> input;     // what watchers send, in the order of arrivedMicros
    std::vector<FakeWatchNote> notes;     // every note given, in order
    std::vector<std::pair<int64_t, bool>> watching;  // from each moment on, someone watches (or not)
};

extern FakeNodeWatch fakeWatch;

void fakeNodeWatchReset();
// A watcher's keys frame arriving at a moment of the fake clock, the first
// watcher coming at one and the last watcher leaving at one (the node is
// watched between the two).
void fakeWatchSendAt(int64_t dueMicros, int watcher, const std::string& keys);
void fakeWatchCameAt(int64_t dueMicros);
void fakeWatchLeftAt(int64_t dueMicros);
// For the double's waits: watchers' input has arrived by now; the moment
// the next arrives (-1 for none).
bool fakeWatchInputDue();
int64_t fakeWatchNextInput();
