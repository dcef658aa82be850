/*
 * Records in fakeConsole what the program tells its node console, for a test to read back.
 */
#include "platform/fake/fakeNodeConsole.h"

FakeNodeConsole fakeConsole;

void fakeNodeConsoleReset() {
    fakeConsole = FakeNodeConsole{};
    fakeConsole.openedNode = -1;
}

bool nodeConsoleOpen(int node) {
    if (!fakeConsole.available) return false;
    fakeConsole.openedNode = node;
    return true;
}

void nodeConsoleSetStatus(const NodeConsoleStatus& status) {
    // Only changes are kept: statuses A, A, B, A leave A, B, A.
    if (fakeConsole.activities.empty() || fakeConsole.activities.back() != status.activity) {
        fakeConsole.activities.push_back(status.activity);
    }
    fakeConsole.status = status;
}

void nodeConsoleSetEnding(const std::string& how) {
    // The first ending that is not empty stays; later ones are ignored until the reset.
    if (fakeConsole.ending.empty()) fakeConsole.ending = how;
}

void nodeConsoleSysopScreen(bool open) { fakeConsole.sysopScreen = open; }

int nodeConsoleWho() {
    fakeConsole.commands.push_back("who");
    return 0;
}

int nodeConsoleWatch(const std::string& node) {
    fakeConsole.commands.push_back("watch " + node);
    return 0;
}
