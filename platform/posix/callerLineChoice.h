// Which line carries the caller, from what the drop file said and the line
// the sysop named, and the connection to a host's port that a tcp: line
// makes; the caller's line (callerLine.cc) takes it up.
#pragma once

#include <string>

enum class LineKind { stdio, socket, serial };

// The line to use: the one the sysop named when set ("stdio"; "socket:N", an inherited
// descriptor carrying a raw telnet connection; "tcp:HOST:PORT", a
// connection to the host's port with telnet already taken out; anything
// else a serial device), otherwise what the drop file said.
struct LineChoice {
    LineKind kind;
    int fd;               // inherited descriptor, -1 for none or a bad one
    bool telnet;
    std::string device;   // serial device to open
    std::string host, port;
};

// The line to use as things stand now.
LineChoice posixLineChoice();
// Connects to the host's port: each address the name gives, in turn, within
// one bounded time. The descriptor, or -1.
int posixConnectToHost(const std::string& host, const std::string& port);
