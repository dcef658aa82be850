// The sysop's side of the console in the platform test double: nodes/, the
// doors behind its sockets and the watcher's terminal are the test's. A
// door sends what the test gives it at the moments given; the watcher's
// waits move the fake clock to the next of them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/fake/fakePlatform.h"
#include "platform/watchLink.h"

// A socket in nodes/ and the door behind it.
struct FakeWatchDoor {
    std::string name;             // its entry in nodes/, e.g. "2.sock"
    WatchLinkFault fault;         // what connecting gives; watchLinkUp (the default) links
    WatchUser peer;               // who answers, for watchLinkStranger
    std::string systemError;      // for watchLinkSystemError
    std::deque<FakeInput> sends;  // what it sends on its link, each byte at its moment
    bool closes;                  // it closes the link once that is read; else it goes quiet
    bool goneOnceClosed;          // once a link has closed, connecting finds no door
    bool closedOnce;
    std::string received;         // every frame the watcher sent it
    int links;                    // links made to it
};

struct FakeWatchLinks {
    WatchFolder folder;                    // missing at first; owned by "sysop" (1000), who runs the tests
    std::vector<std::string> otherNames;   // entries of nodes/ that no door is behind
    std::string listError;                 // nodes/ cannot be read, for this reason
    std::deque<FakeWatchDoor> doors;
    std::deque<FakeInput> keys;            // what the watcher's terminal sends, at its moments
    int64_t terminalGoneMicros;            // from then on its reads give its end; -1 never
    bool outputIsTerminal;                 // standard output is a terminal (yes at first)
    std::string drawn;                     // everything drawn on the watcher's terminal
};

extern FakeWatchLinks fakeWatchLinks;

void fakeWatchLinkReset();
// A trusted nodes/, and in it a socket whose door links and is quiet until
// the test says more.
FakeWatchDoor& fakeWatchDoor(const std::string& name);
// The door sends bytes at the given moment; the watcher's terminal sends
// keys.
void fakeWatchDoorSends(FakeWatchDoor& door, int64_t atMicros, const std::string& bytes);
void fakeWatchKeysAt(int64_t atMicros, const std::string& keys);
