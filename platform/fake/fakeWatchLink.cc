/*
 * Plays both ends of a watch link from queues of timed bytes held in one shared state. A test
 * resets that state, adds doors and schedules bytes; the code under test then lists, connects,
 * waits and reads against it. Waiting moves the fake clock to the next scheduled moment, and
 * reading takes out only bytes already due. What the watcher sends or draws is gathered for the
 * test to inspect.
 */
#include "platform/fake/fakeWatchLink.h"

#include "codec/watchProtocol.h"

FakeWatchLinks fakeWatchLinks;

// Links are numbered after the doors they reach.
static const int firstLink = 100;

void fakeWatchLinkReset() {
    fakeWatchLinks = FakeWatchLinks{};
    fakeWatchLinks.folder = WatchFolder{watchFolderMissing, "", WatchUser{1000, "sysop"}, false, true};
    // A value-initialised 0 would mean the terminal is gone from the clock's first moment.
    fakeWatchLinks.terminalGoneMicros = -1;
    fakeWatchLinks.outputIsTerminal = true;
}

// The reference stays valid while further doors are added, since a deque's push_back moves no
// elements; a reset ends it.
FakeWatchDoor& fakeWatchDoor(const std::string& name) {
    fakeWatchLinks.folder.verdict = watchFolderTrusted;
    fakeWatchLinks.doors.push_back(FakeWatchDoor{});
    fakeWatchLinks.doors.back().name = name;
    fakeWatchLinks.doors.back().fault = watchLinkUp;
    return fakeWatchLinks.doors.back();
}

// Bytes must be queued in order of time, because only the front is checked: one due at 200 behind
// one due at 500 waits until 500.
static void schedule(std::deque<FakeInput>& queue, int64_t atMicros, const std::string& bytes) {
    for (unsigned char ch : bytes) queue.push_back(FakeInput{atMicros, ch});
}

void fakeWatchDoorSends(FakeWatchDoor& door, int64_t atMicros, const std::string& bytes) {
    schedule(door.sends, atMicros, bytes);
}

void fakeWatchKeysAt(int64_t atMicros, const std::string& keys) { schedule(fakeWatchLinks.keys, atMicros, keys); }

WatchFolder watchLinkExamineNodes() { return fakeWatchLinks.folder; }

bool watchLinkListNodes(std::vector<std::string>& names, std::string& systemError) {
    if (!fakeWatchLinks.listError.empty()) {
        systemError = fakeWatchLinks.listError;
        return false;
    }
    names = fakeWatchLinks.otherNames;
    for (const FakeWatchDoor& door : fakeWatchLinks.doors) names.push_back(door.name);
    return true;
}

WatchLink watchLinkConnect(const std::string& path, const WatchFolder&) {
    for (size_t i = 0; i < fakeWatchLinks.doors.size(); ++i) {
        FakeWatchDoor& door = fakeWatchLinks.doors[i];
        if (path != "nodes/" + door.name) continue;
        if (door.goneOnceClosed && door.closedOnce) break;
        if (door.fault != watchLinkUp) return WatchLink{-1, door.fault, door.peer, door.systemError};
        ++door.links;
        // The number encodes the door's index, so the third door gets 102 and doorOf can find it
        // again.
        return WatchLink{firstLink + static_cast<int>(i), watchLinkUp, WatchUser{0, ""}, ""};
    }
    return WatchLink{-1, watchLinkNoDoor, WatchUser{0, ""}, ""};
}

// Null for a failed or closed link, whose fd of -1 lies below firstLink.
static FakeWatchDoor* doorOf(const WatchLink& link) {
    size_t index = static_cast<size_t>(link.fd - firstLink);
    return link.fd >= firstLink && index < fakeWatchLinks.doors.size() ? &fakeWatchLinks.doors[index] : nullptr;
}

void watchLinkClose(WatchLink& link) {
    if (FakeWatchDoor* door = doorOf(link)) door->closedOnce = true;
    link.fd = -1;
}

void watchLinkSend(const WatchLink& link, uint8_t type, const std::string& payload) {
    if (FakeWatchDoor* door = doorOf(link)) watchAppendFrame(door->received, type, payload);
}

static bool due(const std::deque<FakeInput>& queue) {
    return !queue.empty() && queue.front().dueMicros <= fake.nowMicros;
}

// The end of a closing door counts as ready too, but only once its queue has been read empty.
static bool linkReady(const FakeWatchDoor* door) {
    return door != nullptr && (due(door->sends) || (door->sends.empty() && door->closes));
}

static bool terminalGone() {
    return fakeWatchLinks.terminalGoneMicros >= 0 && fake.nowMicros >= fakeWatchLinks.terminalGoneMicros;
}

static void earliest(int64_t& next, int64_t moment) {
    if (moment >= 0 && (next < 0 || moment < next)) next = moment;
}

// Readiness is checked before the deadline, so a byte due exactly then is still reported. With the
// clock at 0, a key at 300, a door byte at 500 and a deadline of 400, the clock moves to 300 and
// only the terminal is ready.
WatchLinkReady watchLinkWait(const WatchLink& link, bool withTerminal, int64_t deadlineMicros) {
    const FakeWatchDoor* door = doorOf(link);
    for (;;) {
        WatchLinkReady ready{linkReady(door), withTerminal && (due(fakeWatchLinks.keys) || terminalGone())};
        if (ready.link || ready.terminal) return ready;
        if (deadlineMicros >= 0 && fake.nowMicros >= deadlineMicros) return ready;
        int64_t next = -1;
        if (door != nullptr && !door->sends.empty()) earliest(next, door->sends.front().dueMicros);
        if (withTerminal && !fakeWatchLinks.keys.empty()) earliest(next, fakeWatchLinks.keys.front().dueMicros);
        if (withTerminal) earliest(next, fakeWatchLinks.terminalGoneMicros);
        earliest(next, deadlineMicros);
        if (next < 0) throw FakeStall{};
        // Whatever was due has already returned above, so next lies ahead and the clock never runs
        // backwards.
        fake.nowMicros = next;
    }
}

// The bytes of a queue that are due, as many as fit; 0 when it has ended,
// -1 when nothing is due yet.
static int take(std::deque<FakeInput>& queue, bool ended, uint8_t* buffer, int size) {
    int n = 0;
    while (n < size && due(queue)) {
        buffer[n++] = queue.front().byte;
        queue.pop_front();
    }
    // Bytes taken win over the end: a closing door's last bytes come first, and the following read
    // gives 0.
    if (n > 0) return n;
    return ended ? 0 : -1;
}

int watchLinkRead(const WatchLink& link, uint8_t* buffer, int size) {
    FakeWatchDoor* door = doorOf(link);
    if (door == nullptr) return 0;
    return take(door->sends, door->sends.empty() && door->closes, buffer, size);
}

int watchTerminalRead(uint8_t* keys, int size) {
    return take(fakeWatchLinks.keys, fakeWatchLinks.keys.empty() && terminalGone(), keys, size);
}

bool watchTerminalResized() { return false; }

void watchTerminalSize(int& rows, int& columns, bool) {
    rows = fake.terminalRows > 0 ? fake.terminalRows : 25;
    columns = fake.terminalColumns > 0 ? fake.terminalColumns : 80;
}

void watchTerminalWrite(const std::string& bytes) { fakeWatchLinks.drawn += bytes; }

bool watchStandardOutputIsTerminal() { return fakeWatchLinks.outputIsTerminal; }
