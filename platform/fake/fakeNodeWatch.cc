/*
 * Plays the watchers' side of a node through one shared record, fakeWatch. The test's calls put
 * input in a queue ordered by arrival, and nodeWatchTakeInput hands it out once fake.nowMicros has
 * reached it. Whether anyone watches is worked out from the came and left moments, so it does not
 * depend on the input having been taken.
 */
#include "platform/fake/fakeNodeWatch.h"

#include "platform/fake/fakePlatform.h"

FakeNodeWatch fakeWatch;

void fakeNodeWatchReset() {
    // This also leaves available false, so nodeWatchOpen fails until the test sets it.
    fakeWatch = FakeNodeWatch{};
    fakeWatch.openedNode = -1;
}

static void arrive(const NodeWatchInput& input) {
    // Stepping back only past strictly later moments keeps inputs of the same moment in the order
    // they were added.
    auto it = fakeWatch.input.end();
    while (it != fakeWatch.input.begin() && (it - 1)->arrivedMicros > input.arrivedMicros) --it;
    fakeWatch.input.insert(it, input);
}

void fakeWatchSendAt(int64_t dueMicros, int watcher, const std::string& keys) {
    arrive(NodeWatchInput{NodeWatchEvent::keys, watcher, keys, dueMicros});
}

void fakeWatchCameAt(int64_t dueMicros) {
    arrive(NodeWatchInput{NodeWatchEvent::firstWatcherCame, 0, "", dueMicros});
    fakeWatch.watching.emplace_back(dueMicros, true);
}

void fakeWatchLeftAt(int64_t dueMicros) {
    arrive(NodeWatchInput{NodeWatchEvent::lastWatcherLeft, 0, "", dueMicros});
    fakeWatch.watching.emplace_back(dueMicros, false);
}

bool nodeWatchWatched() {
    int64_t latest = -1;
    bool watched = false;
    for (const auto& [moment, on] : fakeWatch.watching) {
        // The entries may be added in any order of moments. With >= the later entry wins a tie:
        // came at 100 and then left at 100 reads as not watched.
        if (moment <= fake.nowMicros && moment >= latest) {
            latest = moment;
            watched = on;
        }
    }
    return watched;
}

bool fakeWatchInputDue() { return !fakeWatch.input.empty() && fakeWatch.input.front().arrivedMicros <= fake.nowMicros; }

int64_t fakeWatchNextInput() { return fakeWatch.input.empty() ? -1 : fakeWatch.input.front().arrivedMicros; }

bool nodeWatchOpen(int node) {
    if (!fakeWatch.available) return false;
    fakeWatch.openedNode = node;
    return true;
}

void nodeWatchSetStatus(const WatchNodeStatus& status) {
    if (fakeWatch.activities.empty() || fakeWatch.activities.back() != status.activity) {
        fakeWatch.activities.push_back(status.activity);
    }
    fakeWatch.status = status;
}

void nodeWatchSetEnding(const std::string& how) { fakeWatch.ending = how; }

bool nodeWatchTakeInput(NodeWatchInput& input) {
    if (!fakeWatchInputDue()) return false;
    input = fakeWatch.input.front();
    fakeWatch.input.pop_front();
    return true;
}

void nodeWatchQueueKey(const uint8_t* key, int count, int64_t arrivedMicros) {
    // The keys join the local keyboard's queue, sorted by their arrival rather than by the moment
    // of this call.
    for (int i = 0; i < count; ++i) fakeKeyAt(arrivedMicros, key[i]);
}

void nodeWatchNote(int watcher, const std::string& text) { fakeWatch.notes.push_back(FakeWatchNote{watcher, text}); }

