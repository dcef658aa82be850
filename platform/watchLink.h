// The sysop's side of a node's console as the system has it: nodes/ in the
// door folder examined, the names found in it, a link to one door's socket
// that only a trusted peer gets, the frames sent on it and the bytes read,
// one wait on the link and the watcher's terminal, and that terminal. The
// checks that decide whom to trust are made here; what the sysop is told of
// them, and what the watcher does, is the watch module's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A user as the system knows them.
struct WatchUser {
    uint32_t id;
    std::string name;   // the login name; empty when the user database has none
};

// What nodes/ was found to be.
enum WatchFolderVerdict {
    watchFolderTrusted,     // a real folder whose owner may be trusted, written by its owner alone
    watchFolderMissing,     // there is none: no door runs here
    watchFolderUnexamined,  // it could not be examined; systemError says why
    watchFolderLink,        // a symbolic link
    watchFolderNotFolder,
    watchFolderStranger,    // its owner is not this user or root (for root, nor the door folder's owner)
    watchFolderShared,      // users other than its owner may write to it
};

struct WatchFolder {
    WatchFolderVerdict verdict;
    std::string systemError;
    WatchUser owner;
    bool asRoot;          // this program runs as root
    bool asOwnerOrRoot;   // this program runs as nodes/'s owner or as root
};

// nodes/ of the working directory: a real folder (not a link), writable by
// its owner alone, whose owner is this user or root, or for root the door
// folder's owner, the user the doors run as.
WatchFolder watchLinkExamineNodes();
// The names of nodes/'s entries, in the order the system lists them; false
// with the system's text of the error when the folder cannot be read.
bool watchLinkListNodes(std::vector<std::string>& names, std::string& systemError);

enum WatchLinkFault {
    watchLinkUp,           // connected to a trusted peer
    watchLinkNoDoor,       // nothing there, or nobody listens on it
    watchLinkNoAnswer,     // the listener took no connection within a second
    watchLinkNotSocket,    // the path is not a socket
    watchLinkStranger,     // answered by a process of neither nodes/'s owner nor root (peer)
    watchLinkSystemError,  // any other failure; systemError
};

struct WatchLink {
    int fd;   // -1 unless up
    WatchLinkFault fault;
    WatchUser peer;
    std::string systemError;
};

// Connects to a socket of a trusted nodes/ (path relative to the door
// folder): it must be a socket, and the process answering on it one of the
// folder's owner's or root's (SO_PEERCRED).
WatchLink watchLinkConnect(const std::string& path, const WatchFolder& folder);
void watchLinkClose(WatchLink& link);
// Sends one frame; a door that takes nothing for a second loses it, and the
// link's end is then seen by the next read.
void watchLinkSend(const WatchLink& link, uint8_t type, const std::string& payload);

// Sleeps until the link has something to read (bytes, its end or an
// error), the watcher's terminal has keys (when withTerminal is set and
// there is one), a SIGWINCH has come, or the monotonic clock reaches the
// deadline (negative: none). A signal that ends programs ends this one, as
// in every wait.
struct WatchLinkReady {
    bool link;
    bool terminal;
};
WatchLinkReady watchLinkWait(const WatchLink& link, bool withTerminal, int64_t deadlineMicros);
// What came: how many bytes, 0 at the link's end or on an error, -1 when
// nothing came after all (an interruption): wait again.
int watchLinkRead(const WatchLink& link, uint8_t* buffer, int size);

// The watcher's terminal, once terminalStart has taken it: its keys, as
// watchLinkRead (0: the terminal has gone); whether its size changed since
// last asked; its size, read again first when reread is set; drawing on it;
// and whether the standard output is a terminal, where the watch's last
// word may move the cursor.
int watchTerminalRead(uint8_t* keys, int size);
bool watchTerminalResized();
void watchTerminalSize(int& rows, int& columns, bool reread);
void watchTerminalWrite(const std::string& bytes);
bool watchStandardOutputIsTerminal();
