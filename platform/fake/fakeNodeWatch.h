// The sysop's console in the platform test double: records what the door
// tells it, so tests can read the node's status, its ending and whether a
// sysop's screen holds the door.
#pragma once

#include <string>
#include <vector>

#include "platform/nodeWatch.h"

struct FakeNodeWatch {
    bool available;              // nodeWatchOpen succeeds
    int openedNode;              // -1 until the door opens its console
    NodeWatchStatus status;    // the last status set
    std::vector<std::string> activities;  // every activity the status showed, in order
    std::string ending;
    bool sysopScreen;
};

extern FakeNodeWatch fakeWatch;

void fakeNodeWatchReset();
