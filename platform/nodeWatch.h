// Watching a node that runs headless: the door listens on
// nodes/<node>.sock in its folder (the working directory), mode 0600 in a
// folder of mode 0700, and takes only peers of its own user or root. A
// watcher gets the local screen as the door draws it, from a full picture
// on, and what it types is kept for the door, which takes the sysop's keys
// among it as local keys; a lister gets the node's status. Nobody attached
// costs nothing: the socket is one more descriptor in the door's waits.
#pragma once

#include <cstdint>
#include <string>

#include "codec/watchProtocol.h"

// Starts listening for the node. A socket left by a door that has gone (or
// held by one that takes no connection) is replaced; one that a running
// door answers on is moved aside to nodes/<node>-<pid>.sock, where that
// older door is still listed, and this door takes the node's console.
// False when there is no console.
bool nodeWatchOpen(int node);
// What a lister is told about the node, from now on.
void nodeWatchSetStatus(const WatchNodeStatus& status);
// How the node is ending (the caller hung up, the time limit, farewell...),
// told to watchers with the exit code when the program ends.
void nodeWatchSetEnding(const std::string& how);

// What watchers sent, kept for the door in the order it came: the bytes of
// one keys frame as the watcher's terminal sent them (one read, so a key's
// escape sequence is whole), or word that the first watcher has come or the
// last has left. The door's waits for a key end when something is kept, so
// a door that sleeps draws its status line for a watcher who has just come.
enum class NodeWatchEvent { keys, firstWatcherCame, lastWatcherLeft };
struct NodeWatchInput {
    NodeWatchEvent what;
    int watcher;             // who sent the keys, for nodeWatchNote
    std::string keys;
    int64_t arrivedMicros;   // the monotonic clock when they came
};
// Takes the oldest input kept; false when there is none.
bool nodeWatchTakeInput(NodeWatchInput& input);
// Someone watches the node now: its local screen is seen.
bool nodeWatchWatched();
// Puts a key a watcher gave (the PC's form, 1 or 2 bytes) behind the local
// keys waiting, as come in at arrivedMicros; a key that does not fit is
// dropped.
void nodeWatchQueueKey(const uint8_t* key, int count, int64_t arrivedMicros);
// A note for one watcher, shown beside the picture from its next one; none
// when that watcher has gone.
void nodeWatchNote(int watcher, const std::string& text);

