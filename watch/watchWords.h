// What the watcher tells the sysop: the faults the platform found in nodes/
// and its sockets, put in words, a door's text made fit for this terminal,
// and how a node ended.
#pragma once

#include <string>

#include "platform/watchLink.h"

// "user <name>", or "user id <n>" for a user the system cannot name.
std::string watchUserWords(const WatchUser& user);
// Why nodes/ is not used; empty when it is trusted (or missing).
std::string watchFolderProblem(const WatchFolder& folder);
// Why the socket at path is not used: not a socket, or a stranger answers
// it; empty for the other faults, which say nothing of trust.
std::string watchTrustProblem(const std::string& path, const WatchLink& link);
// Text from a door, in the PC character set, as UTF-8 for this terminal;
// control bytes become '?'.
std::string watchShown(const std::string& text);
// "Node 2 has ended: <how> (exit code 0)." from an end frame's payload: the
// exit code byte, then how.
std::string watchEndMessage(const std::string& node, const std::string& payload);
// Tells the sysop on standard error why the command cannot do its job
// ("rangedoor: why"), and gives back the exit code.
int watchRefuse(const std::string& why, int code);
