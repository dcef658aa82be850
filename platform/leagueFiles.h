// The league's files on the machine: the mailer's outbound and secure
// inbound, the door's own spool, the key file. Paths are the sysop's (from
// the control file) joined with names the door makes itself; a name found
// in a folder is used only after the caller has matched it against its own
// pattern. Failures are DOS error codes as in platform/dosFile.h, and:
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file to create exists already (the key file is never overwritten).
constexpr int fileErrorExists = 80;
// The node's busy file is there: the mailer (or another door) holds it.
constexpr int fileErrorBusy = 112;

// The path made absolute against the door folder (a flow file's lines are
// absolute paths); an absolute path is returned as it is.
std::string leagueAbsolutePath(const std::string& path);

// Reads a regular file of at most maxBytes whole; its size is checked before
// a byte is read, so a big file costs nothing. Never follows a symbolic link.
int leagueFileRead(const std::string& path, std::string& contents, size_t maxBytes);
// Writes the file whole: a temporary name in the same folder, flushed, then
// renamed over path. On failure (a full disk) nothing of it is left.
int leagueFileWrite(const std::string& path, const std::string& contents);
// Creates the file, which must not exist, readable by its owner only
// (0600), never through a symbolic link.
int leagueFileCreatePrivate(const std::string& path, const std::string& contents);
int leagueFileRemove(const std::string& path);
// A second name for the file (a hard link), so that one packet can be
// attached for many nodes without a copy each; a folder that cannot link
// gets a whole copy written instead.
int leagueFileLinkOrCopy(const std::string& path, const std::string& newPath);
// Moves the file into folder (created when missing) under name; a name taken
// there gets ".1", ".2", ... so nothing is overwritten; placed is the name it
// was given.
int leagueFileMoveInto(const std::string& path, const std::string& folder, const std::string& name,
                       std::string& placed);
// Creates the folder and the folders above it where missing.
int leagueFolderMake(const std::string& folder);
// The names of the regular files in the folder, at most maxNames of them,
// sorted; a missing folder holds none.
int leagueFolderList(const std::string& folder, std::vector<std::string>& names, size_t maxNames);
// The folder's modification moment (nanoseconds), which changes when a
// file arrives in it or leaves it; 0 for a missing folder.
int64_t leagueFolderStamp(const std::string& folder);

// What appending to a flow file found.
struct LeagueFlowAppend {
    int error = 0;               // 0, fileErrorBusy, or the file's error
    int64_t busyAgeSeconds = 0;  // with fileErrorBusy: how old the busy file is
};
// Appends line (with its LF) to the flow file under the busy-file rule:
// busyPath is created exclusively first (an existing one means the mailer
// is in session with the node: nothing is written, try later), the line
// goes in one write (a short write is cut back off), the busy file is
// removed. The flow file's folder is created when missing.
LeagueFlowAppend leagueFlowAppend(const std::string& flowPath, const std::string& busyPath, const std::string& line);
