// Files in the working directory. Names are resolved case-insensitively, so
// "RANKS.CLV" and "Ranks.CLV" are one file. Failures are reported as DOS
// error codes, the figures the door hands on as exit codes:
//   2 file not found, 3 path not found, 4 too many open files,
//   5 access denied, 100 disk read error, 101 disk write error (disk full);
// and two of this system's own for files read whole:
//   110 not a regular file (a FIFO, a device, a folder), 111 too big.
// Files are opened without waiting (a FIFO or a device never holds the
// door) and read only when they are regular files within their cap; files
// the door creates are never reached through a symbolic link.
#pragma once

#include <cstddef>
#include <string>

#include "platform/folderListing.h"

constexpr int fileErrorNotFound = 2;
constexpr int fileErrorPathNotFound = 3;
constexpr int fileErrorTooManyOpen = 4;
constexpr int fileErrorAccessDenied = 5;
constexpr int fileErrorRead = 100;
constexpr int fileErrorWrite = 101;
constexpr int fileErrorNotAFile = 110;
constexpr int fileErrorTooBig = 111;

// The cap on a text file read whole (drop files, the control file).
constexpr size_t fileTextMaxBytes = 64 * 1024;

// True when a regular file of that name exists and can be opened for reading.
bool fileCanRead(const std::string& name);
// Why the file cannot be read: 0 when it can; otherwise not found, access
// denied, not a regular file... It is opened and closed, never read.
int fileOpenError(const std::string& name);

// Reads the whole file, which must be a regular file of at most maxBytes;
// a bigger one is refused whole (fileErrorTooBig), never half-read.
// Returns 0, or an error code; contents are left alone on failure.
int fileReadAll(const std::string& name, std::string& contents, size_t maxBytes = fileTextMaxBytes);

// Replaces the file with contents, or creates it: the new file is written
// beside the old one, flushed to disk and renamed over it, so a failure or a
// crash at any moment leaves either the old file or the new one, whole.
// An existing file keeps its name's case. Returns 0, or an error code; on
// failure nothing of the attempt is left behind.
int fileReplace(const std::string& name, const std::string& contents);

// Removes the temporary files that replacements of the file interrupted by a
// crash left beside it. Only safe while holding fileLock, when no other
// process of the system is writing one.
void fileRemoveLeftovers(const std::string& name);

// The same for work that looks up several names at once (a save under the
// rankings lock, start-up), sharing one listing of the working directory: a
// name there as given is used as it is; the first that is not (in another
// case, or absent) has the folder listed into `folder` (unless it is listed
// already), and it and every later one are looked up in that listing. So
// the work lists the folder once at most, and not at all when every name is
// there as given. A name with a '/' is used as given. A file a replacement
// creates is added to the listing, a leftover removed is taken out of it;
// the leftover sweep always lists.
bool fileCanRead(FolderListing& folder, const std::string& name);
int fileOpenError(FolderListing& folder, const std::string& name);
int fileReadAll(FolderListing& folder, const std::string& name, std::string& contents,
                size_t maxBytes = fileTextMaxBytes);
int fileReplace(FolderListing& folder, const std::string& name, const std::string& contents);
void fileRemoveLeftovers(FolderListing& folder, const std::string& name);

// An exclusive lock on the named file, shared by every process of the system
// working on it (several nodes of one BBS, on one machine or on several that
// share the folder over NFS), held until fileUnlock or the holder's end.
// Blocks until it is had. It is kept on a lock file beside the named file,
// the name with ".LCK" added, created when missing and never removed.
struct FileLock {
    int handle;
};
int fileLock(const std::string& name, FileLock& lock);
void fileUnlock(FileLock& lock);
