#include "platform/dosFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/clock.h"
#include "platform/posix/fullWrite.h"
#include "platform/posix/posixShared.h"

// The DOS error code for an errno; otherwise is the code for anything else
// (a read error when reading, a write error when writing).
static int dosError(int error, int otherwise) {
    switch (error) {
    case ENOENT: return fileErrorNotFound;
    case ENOTDIR: return fileErrorPathNotFound;
    case EMFILE: case ENFILE: return fileErrorTooManyOpen;
    case EACCES: case EPERM: case EROFS: return fileErrorAccessDenied;
    default: return otherwise;
    }
}

static bool isRegularFile(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the named entry is a regular file (following a link); the entry's
// type from the listing saves the look where it is known.
static bool entryIsRegular(const struct dirent* entry) {
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    return isRegularFile(entry->d_name);
}

int folderList(FolderListing& listing) {
    listing = FolderListing{};
    DIR* directory = opendir(".");
    if (directory == nullptr) return dosError(errno, fileErrorRead);
    while (struct dirent* entry = readdir(directory)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
        listing.entries.push_back({n, entryIsRegular(entry)});
    }
    closedir(directory);
    listing.listed = true;
    return 0;
}

// The name as it stands when it exists; else looked up in the listing,
// taken now if it has not been.
static std::string lookUp(FolderListing& folder, const std::string& name) {
    struct stat info;
    if (name.empty() || name.find('/') != std::string::npos || lstat(name.c_str(), &info) == 0) return name;
    if (!folder.listed && folderList(folder) != 0) return name;
    return folderFind(folder, name);
}

// The name as the working directory holds it, looked up on its own: as it
// stands when it exists, without a listing; a name of another case, or
// absent, costs one.
static std::string resolve(const std::string& name) {
    FolderListing alone;
    return lookUp(alone, name);
}

// Opens the file for reading without waiting: O_NONBLOCK keeps a FIFO with
// no writer from holding the door, O_NOCTTY keeps a terminal device from
// becoming the door's. Only a regular file is kept open. Returns the
// descriptor, or -1 with the error code in error.
static int openRegular(const std::string& path, int& error, struct stat& info) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = dosError(errno, fileErrorRead);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = fileErrorNotAFile;
        return -1;
    }
    error = 0;
    return fd;
}

static int openErrorOf(const std::string& path) {
    int error = 0;
    struct stat info;
    int fd = openRegular(path, error, info);
    if (fd >= 0) ::close(fd);
    return error;
}

int fileOpenError(const std::string& name) { return openErrorOf(resolve(name)); }
bool fileCanRead(const std::string& name) { return fileOpenError(name) == 0; }
int fileOpenError(FolderListing& folder, const std::string& name) {
    return openErrorOf(lookUp(folder, name));
}
bool fileCanRead(FolderListing& folder, const std::string& name) { return fileOpenError(folder, name) == 0; }

static int readAllOf(const std::string& path, std::string& contents, size_t maxBytes) {
    int error = 0;
    struct stat info;
    int fd = openRegular(path, error, info);
    if (fd < 0) return error;
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return fileErrorTooBig;
    }
    // The size can grow while the file is read: one byte past the cap is
    // enough to know it is too big.
    std::string data;
    char buffer[16384];
    for (;;) {
        size_t room = maxBytes + 1 - data.size();
        ssize_t n = ::read(fd, buffer, room < sizeof buffer ? room : sizeof buffer);
        if (n > 0) {
            data.append(buffer, static_cast<size_t>(n));
            if (data.size() > maxBytes) {
                ::close(fd);
                return fileErrorTooBig;
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            int readError = errno;
            ::close(fd);
            return dosError(readError, fileErrorRead);
        }
    }
    ::close(fd);
    contents = std::move(data);
    return 0;
}

int fileReadAll(const std::string& name, std::string& contents, size_t maxBytes) {
    return readAllOf(resolve(name), contents, maxBytes);
}

int fileReadAll(FolderListing& folder, const std::string& name, std::string& contents, size_t maxBytes) {
    return readAllOf(lookUp(folder, name), contents, maxBytes);
}

static int writeAll(int fd, const std::string& contents) {
    return fullWrite(fd, contents.data(), contents.size(), fullWriteBlocking) ? 0 : errno;
}

// Makes the rename itself durable; a file system that cannot sync a
// directory has still renamed the file, so a failure here is no failure.
static void syncDirectory(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

void posixGiveToFolderOwner(int fd, const std::string& path) {
    if (geteuid() != 0) return;
    size_t slash = path.rfind('/');
    std::string folderName = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat folder;
    if (stat(folderName.c_str(), &folder) != 0 || folder.st_uid == 0) return;
    if (fchown(fd, folder.st_uid, folder.st_gid) != 0) {
        // A file system without owners: the file stays as it was made.
    }
}

static int replaceAt(const std::string& target, const std::string& contents) {
    size_t slash = target.rfind('/');
    std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = target.substr(prefix.size());
    std::string directory = prefix.empty() ? "." : prefix;
    // The process number makes the name one that no other node writes.
    std::string temp = prefix + "." + base + "." + std::to_string(getpid()) + ".tmp";

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) {
        // Left behind by an earlier process of the same number.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    }
    if (fd < 0) return dosError(errno, fileErrorWrite);

    // The replacement keeps the owner and permissions of the regular file it
    // replaces, but never a set-id bit. Whatever else stands at the name (a
    // symbolic link) is replaced by a file of the door's own, so the link's
    // target lends it neither its owner nor its mode.
    struct stat old;
    if (lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away; the file is then the writer's.
        }
        fchmod(fd, old.st_mode & 0777);
    } else {
        posixGiveToFolderOwner(fd, target);
    }
    int error = writeAll(fd, contents);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return dosError(error, fileErrorWrite);
    }
    syncDirectory(directory);
    return 0;
}

int fileReplace(const std::string& name, const std::string& contents) { return replaceAt(resolve(name), contents); }

int fileReplace(FolderListing& folder, const std::string& name, const std::string& contents) {
    std::string target = lookUp(folder, name);
    int error = replaceAt(target, contents);
    if (error == 0) folderNoteCreated(folder, target);
    return error;
}

// The lock is a record lock (fcntl) on a file of its own beside the guarded
// file: unlike a lock on the folder, NFS carries it to the other machines
// that share the folder (through its lock manager), and the operating system
// releases it when the holder dies, however it dies.
static std::string fileLockName(const std::string& name) { return name + ".LCK"; }
static const int64_t lockRetryMicros = 10000;
// How often a door waiting for the lock comes back to the one wait: a
// watcher who connects meanwhile is greeted within its one second.
static const long lockServeMicros = 500000;

// The timer's signal only ends the lock's wait (its handler is installed
// without SA_RESTART, so the kernel does not resume the wait by itself).
static void onLockTimer(int) {}

// Sleeps in the kernel's queue for the lock, which hands it to the waiters
// in turn as each holder lets go: no polling, however many nodes wait. A
// signal of the door's ends the sleep at once and is served (one that ends
// the program ends it here); a timer of its own wakes the door every
// lockServeMicros to answer the watchers. Then it waits again. 0 when the
// lock is taken, else the errno.
static int waitForLock(int fd, struct flock& whole) {
    struct sigaction wake = {};
    wake.sa_handler = onLockTimer;
    sigemptyset(&wake.sa_mask);
    struct sigaction before;
    if (sigaction(SIGALRM, &wake, &before) != 0) return errno;
    struct itimerval every = {{0, lockServeMicros}, {0, lockServeMicros}};
    struct itimerval off = {};
    setitimer(ITIMER_REAL, &every, nullptr);
    posixSignalsEndWaits(true);
    int error = 0;
    while (fcntl(fd, F_SETLKW, &whole) != 0) {
        if (errno == EINTR) {
            posixWaitOn(clockMicros(), posixServeAll, nullptr, 0);
            continue;
        }
        // A deadlock the kernel sees (another lock of this program held
        // against a node that waits for it) is waited out by looking again.
        if (errno == EDEADLK) {
            posixWait(clockMicros() + lockRetryMicros, 0);
            continue;
        }
        error = errno;
        break;
    }
    posixSignalsEndWaits(false);
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &before, nullptr);
    return error;
}

int fileLock(const std::string& name, FileLock& lock) {
    lock.handle = 0;
    // Never through a symbolic link, and only a regular file: a FIFO or a
    // device of that name is refused at once.
    int fd = ::open(fileLockName(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0666);
    // A link or a folder at the lock's name is no lock file.
    if (fd < 0) return errno == ELOOP || errno == EISDIR ? fileErrorNotAFile : dosError(errno, fileErrorWrite);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fileErrorNotAFile;
    }
    // Root's lock file, made now or by an earlier command, becomes the
    // folder owner's, whose saves open it for writing.
    if (info.st_uid == 0) posixGiveToFolderOwner(fd, fileLockName(name));
    // Handle 0 means no lock, so the descriptor stays clear of 0 to 2.
    if (fd < 3) {
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        int error = errno;
        ::close(fd);
        if (moved < 0) return dosError(error, fileErrorWrite);
        fd = moved;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;  // the whole file
    // Another node holds it: the door waits its turn (waitForLock).
    int error = 0;
    while (fcntl(fd, F_SETLK, &whole) != 0) {
        if (errno == EINTR) continue;
        error = errno == EACCES || errno == EAGAIN ? waitForLock(fd, whole) : errno;
        break;
    }
    if (error != 0) {
        // ENOLCK: a shared folder without a lock manager; no save is made
        // without the lock.
        ::close(fd);
        return dosError(error, fileErrorWrite);
    }
    lock.handle = fd;
    return 0;
}

void fileUnlock(FileLock& lock) {
    if (lock.handle > 0) ::close(lock.handle);
    lock.handle = 0;
}

void fileRemoveLeftovers(FolderListing& folder, const std::string& name) {
    if (!folder.listed && name.find('/') == std::string::npos) folderList(folder);
    if (!folder.listed || name.find('/') != std::string::npos) {
        fileRemoveLeftovers(name);
        return;
    }
    for (const std::string& leftover : folderLeftovers(folder, folderFind(folder, name))) {
        ::unlink(leftover.c_str());
        folderNoteRemoved(folder, leftover);
    }
}

void fileRemoveLeftovers(const std::string& name) {
    std::string target = resolve(name);
    size_t slash = target.rfind('/');
    std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string lead(1, '.');
    lead += target.substr(prefix.size());
    lead += '.';
    DIR* directory = opendir(prefix.empty() ? "." : prefix.c_str());
    if (directory == nullptr) return;
    while (struct dirent* entry = readdir(directory)) {
        std::string entryName = entry->d_name;
        bool leftover = entryName.size() > lead.size() + 4 && entryName.compare(0, lead.size(), lead) == 0 &&
                        entryName.compare(entryName.size() - 4, 4, ".tmp") == 0;
        if (leftover) ::unlink((prefix + entryName).c_str());
    }
    closedir(directory);
}
