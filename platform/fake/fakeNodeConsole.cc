#include "platform/fake/fakeNodeConsole.h"

FakeNodeConsole fakeConsole;

void fakeNodeConsoleReset() {
    fakeConsole = FakeNodeConsole{};
    fakeConsole.openedNode = -1;
}

bool nodeConsoleOpen(int node) {
    if (!fakeConsole.available) return false;
    fakeConsole.open = true;
    fakeConsole.openedNode = node;
    return true;
}

bool nodeConsoleIsOpen() { return fakeConsole.open; }

void nodeConsoleSetStatus(const NodeConsoleStatus& status) {
    if (fakeConsole.activities.empty() || fakeConsole.activities.back() != status.activity) {
        fakeConsole.activities.push_back(status.activity);
    }
    fakeConsole.status = status;
}

void nodeConsoleSetEnding(const std::string& how) {
    if (fakeConsole.ending.empty()) fakeConsole.ending = how;
}

void nodeConsoleSysopScreen(bool open) { fakeConsole.sysopScreen = open; }

int nodeConsoleWatchers() { return 0; }

int nodeConsoleWho() {
    fakeConsole.commands.push_back("who");
    return 0;
}

int nodeConsoleWatch(const std::string& node) {
    fakeConsole.commands.push_back("watch " + node);
    return 0;
}
