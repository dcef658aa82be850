/*
 * Turns file names into sorted socket records and node numbers into paths. Names are checked for
 * form alone; nothing here looks at the disk.
 */
#include "watch/watchNames.h"

#include <algorithm>

#include "codec/textUtil.h"

static bool digits(const std::string& text, size_t most) { return text.size() <= most && textIsDigits(text); }

bool watchNodeNumberText(const std::string& text) { return digits(text, 5); }

// Joins the text unchecked, so a typed node must pass watchNodeNumberText first.
std::string watchSocketPath(const std::string& node) { return "nodes/" + node + ".sock"; }

static bool parseSocketName(const std::string& name, WatchSocket& socket) {
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) return false;
    std::string stem = name.substr(0, name.size() - 5);
    size_t dash = stem.find('-');
    // Without a dash this takes the whole stem. A second dash lands in the pid and fails the digit
    // check.
    std::string number = stem.substr(0, dash);
    bool older = dash != std::string::npos;
    std::string pid = older ? stem.substr(dash + 1) : "";
    // Nine digits at most keep the pid within 32 bits; "12-345.sock" gives node 12, olderPid 345.
    if (!watchNodeNumberText(number) || (older && !digits(pid, 9))) return false;
    socket = WatchSocket{numberFromText(number), older ? numberFromText(pid) : 0, name};
    return true;
}

std::vector<WatchSocket> watchSocketsAmong(const std::vector<std::string>& names) {
    std::vector<WatchSocket> sockets;
    for (const std::string& name : names) {
        WatchSocket socket;
        if (parseSocketName(name, socket)) sockets.push_back(socket);
    }
    std::sort(sockets.begin(), sockets.end(), [](const WatchSocket& a, const WatchSocket& b) {
        // The current door's olderPid of 0 sorts it ahead of older ones.
        return a.node != b.node ? a.node < b.node : a.olderPid < b.olderPid;
    });
    return sockets;
}
