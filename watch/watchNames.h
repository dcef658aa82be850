// The names in nodes/: a node's number as the sysop gives it, the node's
// socket, and the sockets a listing finds.
#pragma once

#include <string>
#include <vector>

// A node number as typed: 1 to 5 digits.
bool watchNodeNumberText(const std::string& text);
// The node's socket, relative to the door folder.
std::string watchSocketPath(const std::string& node);

// A socket of nodes/: "<node>.sock" the node's door, "<node>-<pid>.sock" an
// older door of that node, still running, whose socket a newer door of the
// node took over.
struct WatchSocket {
    int node;
    int olderPid;   // 0 for the node's current door
    std::string name;
};

// The sockets among nodes/'s names, by node and, within a node, the
// current door first; other names are left out.
std::vector<WatchSocket> watchSocketsAmong(const std::vector<std::string>& names);
