// The sysop's console of a node that runs headless: the door listens on
// nodes/<node>.sock in its folder (the working directory), mode 0600 in a
// folder of mode 0700, and takes only peers of its own user or root. A
// watcher gets the local screen as the door draws it, from a full picture
// on, and gives the door local keys (the sysop's set only); a lister gets
// the node's status. Nobody attached costs nothing: the socket is one more
// descriptor in the door's waits.
#pragma once

#include <cstdint>
#include <string>

// What a lister is told about the node.
struct NodeWatchStatus {
    int node;
    std::string caller;
    std::string activity;     // what the door is doing
    std::string since;        // when it began doing it, "HH:MM:SS"
    bool timed;               // a time limit runs
    int secondsLeft;          // the caller's time left when measured
    int64_t measuredMicros;   // the monotonic clock at that moment
};

// Starts listening for the node. A socket left by a door that has gone (or
// held by one that takes no connection) is replaced; one that a running
// door answers on is moved aside to nodes/<node>-<pid>.sock, where that
// older door is still listed, and this door takes the node's console.
// False when there is no console.
bool nodeWatchOpen(int node);
void nodeWatchSetStatus(const NodeWatchStatus& status);
// How the node is ending (the caller hung up, the time limit, farewell...),
// told to watchers with the exit code when the program ends. The first
// reason given stands.
void nodeWatchSetEnding(const std::string& how);
// While a sysop's screen that waits for the sysop (chat, help, information)
// is open: should the last watcher leave, an ESC key is given to the door,
// so that the caller is not left waiting for nobody.
void nodeWatchSysopScreen(bool open);
