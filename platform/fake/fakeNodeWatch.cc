#include "platform/fake/fakeNodeWatch.h"

FakeNodeWatch fakeWatch;

void fakeNodeWatchReset() {
    fakeWatch = FakeNodeWatch{};
    fakeWatch.openedNode = -1;
}

bool nodeWatchOpen(int node) {
    if (!fakeWatch.available) return false;
    fakeWatch.openedNode = node;
    return true;
}

void nodeWatchSetStatus(const NodeWatchStatus& status) {
    if (fakeWatch.activities.empty() || fakeWatch.activities.back() != status.activity) {
        fakeWatch.activities.push_back(status.activity);
    }
    fakeWatch.status = status;
}

void nodeWatchSetEnding(const std::string& how) {
    if (fakeWatch.ending.empty()) fakeWatch.ending = how;
}

void nodeWatchSysopScreen(bool open) { fakeWatch.sysopScreen = open; }
