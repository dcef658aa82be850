/*
 * Reads, replaces, moves and lists files, turning errno into fileError codes with 0 for success.
 * New contents go through writeNew, which refuses an existing name and removes what it could not
 * finish; leagueFileWrite adds a temporary file and a rename, so a reader finds the old contents
 * or the new, not a part. A move or a flow append first has leagueFolderMake create its folder.
 * Flow appends are kept apart by a busy file: creating it exclusively takes the lock, and removing
 * it gives the lock back.
 */
#include "platform/leagueFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dosFile.h"
#include "platform/posix/fullWrite.h"
#include "platform/posix/posixShared.h"

// The caller's fallback names the operation that failed when errno has no code of its own. ELOOP
// is here because an open with O_NOFOLLOW gives it for a symbolic link.
static int errorCode(int error, int otherwise) {
    switch (error) {
    case ENOENT: return fileErrorNotFound;
    case ENOTDIR: return fileErrorPathNotFound;
    case EMFILE: case ENFILE: return fileErrorTooManyOpen;
    case EACCES: case EPERM: case EROFS: return fileErrorAccessDenied;
    case EEXIST: return fileErrorExists;
    case ELOOP: return fileErrorNotAFile;
    default: return otherwise;
    }
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be put before
// another slash and name.
static std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The parts are only joined: ".." and symbolic links stay as they are. When the working directory
// cannot be had, the path comes back still relative.
std::string leagueAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return path;
    std::string here = buffer;
    return path.empty() || path == "." ? here : here + "/" + path;
}

int leagueFileRead(const std::string& path, std::string& contents, size_t maxBytes) {
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; the fstat on the open
    // descriptor then turns away whatever is not a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errorCode(errno, fileErrorRead);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return fileErrorNotAFile;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        return fileErrorTooBig;
    }
    std::string out;
    char buffer[65536];
    while (true) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return fileErrorRead;
        }
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
        // A file that grows while it is read is cut at the cap and refused.
        if (out.size() > maxBytes) {
            close(fd);
            return fileErrorTooBig;
        }
    }
    close(fd);
    // Reached only after a complete read, so the caller's string is unchanged on every error.
    contents = out;
    return 0;
}

// A name already there returns before the unlink below, so that unlink only ever removes a file
// this call created.
static int writeNew(const std::string& path, const std::string& contents, mode_t mode, bool sync) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errorCode(errno, fileErrorWrite);
    // Root's /LEAGUE KEY or SEND leaves its files to the folder's owner, whose
    // games go on reading the key and replacing the league's files.
    posixGiveToFolderOwner(fd, path);
    bool good = fullWrite(fd, contents.data(), contents.size(), fullWriteBlocking) && (!sync || fsync(fd) == 0);
    // The code is taken from errno now, before close and unlink can change it.
    int error = good ? 0 : errorCode(errno, fileErrorWrite);
    if (close(fd) != 0 && good) {
        good = false;
        error = fileErrorWrite;
    }
    if (!good) unlink(path.c_str());
    return error;
}

int leagueFileWrite(const std::string& path, const std::string& contents) {
    // The temporary sits beside its target because rename cannot cross file systems, and the
    // process id keeps two writers apart. One left by an earlier process with the same id is
    // removed first, as O_EXCL would refuse it.
    std::string temporary = folderOf(path) + "/.clayv-" + std::to_string(getpid()) + ".tmp";
    unlink(temporary.c_str());
    int error = writeNew(temporary, contents, 0644, true);
    if (error != 0) return error;
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = errorCode(errno, fileErrorWrite);
        unlink(temporary.c_str());
    }
    return error;
}

// The file has mode 0600 from its creation, with no moment of wider access, and an existing file
// is kept and reported as fileErrorExists.
int leagueFileCreatePrivate(const std::string& path, const std::string& contents) {
    return writeNew(path, contents, 0600, true);
}

int leagueFileRemove(const std::string& path) {
    return unlink(path.c_str()) == 0 ? 0 : errorCode(errno, fileErrorWrite);
}

int leagueFileLinkOrCopy(const std::string& path, const std::string& newPath) {
    // link refuses a name that exists, so the old one goes first. Where linking fails, as between
    // file systems, the contents are copied, up to 1 GiB.
    unlink(newPath.c_str());
    if (link(path.c_str(), newPath.c_str()) == 0) return 0;
    std::string contents;
    int error = leagueFileRead(path, contents, 1024 * 1024 * 1024);
    return error != 0 ? error : leagueFileWrite(newPath, contents);
}

int leagueFolderMake(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : fileErrorPathNotFound;
    std::string above = folderOf(folder);
    // For "a/b/c" with nothing there yet, the calls go down to "a" and then make "a", "a/b" and
    // "a/b/c" in turn.
    if (above != folder && above != "." && above != "/") {
        int error = leagueFolderMake(above);
        if (error != 0) return error;
    }
    // EEXIST means another process made the folder after the stat above, which serves as well.
    if (mkdir(folder.c_str(), 0755) != 0) return errno == EEXIST ? 0 : errorCode(errno, fileErrorWrite);
    // A folder root makes (the inbound's done and refused folders, an
    // outbound's zone) belongs to the owner of the one it is in, so that the
    // door's own user can go on moving files into it.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        posixGiveToFolderOwner(fd, folder);
        close(fd);
    }
    return 0;
}

int leagueFileMoveInto(const std::string& path, const std::string& folder, const std::string& name,
                       std::string& placed) {
    int error = leagueFolderMake(folder);
    if (error != 0) return error;
    for (int n = 0; n < 1000; ++n) {
        // The names tried are "x", "x.1" and so on to "x.999"; placed keeps the one that was free.
        placed = name + (n == 0 ? "" : "." + std::to_string(n));
        std::string target = folder + "/" + placed;
        // link then unlink: never over a file that is there.
        if (link(path.c_str(), target.c_str()) == 0) {
            unlink(path.c_str());
            return 0;
        }
        // Only a taken name is worth another number; any other failure would meet each of them
        // alike.
        if (errno != EEXIST) return errorCode(errno, fileErrorWrite);
    }
    return fileErrorExists;
}

int leagueFolderList(const std::string& folder, std::vector<std::string>& names, size_t maxNames) {
    names.clear();
    DIR* directory = opendir(folder.c_str());
    // A folder that does not exist counts as an empty one.
    if (directory == nullptr) return errno == ENOENT ? 0 : errorCode(errno, fileErrorRead);
    while (struct dirent* entry = readdir(directory)) {
        if (names.size() >= maxNames) break;
        std::string name = entry->d_name;
        struct stat info;
        // lstat looks at the entry itself, so a symbolic link is left out even when it points at a
        // regular file.
        if (lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return 0;
}

// The modification time in nanoseconds, which moves when entries are added, removed or renamed; 0
// stands for a folder that cannot be looked at.
int64_t leagueFolderStamp(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return 0;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

LeagueFlowAppend leagueFlowAppend(const std::string& flowPath, const std::string& busyPath, const std::string& line) {
    LeagueFlowAppend result;
    result.error = leagueFolderMake(folderOf(flowPath));
    if (result.error != 0) return result;
    int busy = open(busyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (busy < 0) {
        if (errno != EEXIST) {
            result.error = errorCode(errno, fileErrorWrite);
            return result;
        }
        result.error = fileErrorBusy;
        struct stat info;
        // The holder's file is left in place, and its age lets the caller judge how long the lock
        // has been held.
        if (stat(busyPath.c_str(), &info) == 0) result.busyAgeSeconds = time(nullptr) - info.st_mtime;
        return result;
    }
    posixGiveToFolderOwner(busy, busyPath);
    std::string pid = std::to_string(getpid()) + "\n";
    fullWrite(busy, pid.data(), pid.size(), fullWriteBlocking);
    close(busy);
    // Creating and opening are tried apart so that only a file made here is given to the folder's
    // owner.
    int fd = open(flowPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        posixGiveToFolderOwner(fd, flowPath);
    } else if (errno == EEXIST) {
        fd = open(flowPath.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        result.error = errorCode(errno, fileErrorWrite);
    } else {
        struct stat before;
        // The length before the append is where a short write is cut back to; -1 means it is
        // unknown and nothing is cut.
        off_t size = fstat(fd, &before) == 0 ? before.st_size : -1;
        std::string whole = line + "\n";
        ssize_t wrote = write(fd, whole.data(), whole.size());
        // No flush to disk per line: a hub appends one to every member's
        // flow file after each receive, and a line lost to a power cut is
        // mended by the next packet, which carries everything.
        if (wrote != static_cast<ssize_t>(whole.size())) {
            result.error = fileErrorWrite;
            // No half line stays for the mailer to read.
            if (size >= 0 && ftruncate(fd, size) != 0) result.error = fileErrorWrite;
        }
        close(fd);
    }
    // Every path after the busy file was created comes through here, failures included; a return
    // added above would leave the flow locked.
    unlink(busyPath.c_str());
    return result;
}
