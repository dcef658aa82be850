/*
 * Keeps files, folders and their stamps in one in-memory global, fakeLeague, which the functions
 * here read and change, so fakeLeagueReset has to run between tests that must not see each other's
 * state. Paths are plain map keys: "a" and "/door/a" are two different files unless the caller
 * passes names through leagueAbsolutePath first. A write checks the folder, then takes disk room,
 * then stores the contents and stamps the folder. Failures come back as file error codes, which a
 * test provokes by setting diskRoom or busyAges.
 */
#include "platform/fake/fakeLeague.h"

#include <sodium.h>

#include "platform/dosFile.h"
#include "platform/leagueFiles.h"
#include "platform/signature.h"

FakeLeague fakeLeague;

void fakeLeagueReset() { fakeLeague = FakeLeague(); }

// Gives "." for "a", "/" for "/a" and "/x" for "/x/a"; the root needs its own case because cutting
// at slash 0 would leave an empty name.
static std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The clock is a counter, not a time, so two changes in a row always leave different stamps.
static void touch(const std::string& folder) { fakeLeague.stamps[folder] = ++fakeLeague.stampClock; }

static bool folderExists(const std::string& folder) {
    return folder == "." || folder == "/" || fakeLeague.folders.count(folder) != 0;
}

// Takes room for size bytes; false when the disk is full.
static bool takeRoom(size_t size) {
    // A negative room means no limit, and it is never counted down.
    if (fakeLeague.diskRoom < 0) return true;
    if (static_cast<int64_t>(size) > fakeLeague.diskRoom) {
        // The rest of the room is given up too, so the disk stays full: with 10 bytes left, a
        // write of 12 fails and so does a later one of 3.
        fakeLeague.diskRoom = 0;
        return false;
    }
    fakeLeague.diskRoom -= static_cast<int64_t>(size);
    return true;
}

std::string leagueAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return path.empty() || path == "." ? fakeLeague.workingFolder : fakeLeague.workingFolder + "/" + path;
}

int leagueFileRead(const std::string& path, std::string& contents, size_t maxBytes) {
    auto at = fakeLeague.files.find(path);
    if (at == fakeLeague.files.end()) return fileErrorNotFound;
    if (at->second.size() > maxBytes) return fileErrorTooBig;
    contents = at->second;
    return 0;
}

int leagueFileWrite(const std::string& path, const std::string& contents) {
    if (!folderExists(folderOf(path))) return fileErrorPathNotFound;
    // Room is taken for the whole contents even when a file is replaced; the old contents give
    // none back.
    if (!takeRoom(contents.size())) return fileErrorWrite;
    fakeLeague.files[path] = contents;
    touch(folderOf(path));
    return 0;
}

int leagueFileCreatePrivate(const std::string& path, const std::string& contents) {
    // Refused before anything is written, so the existing file and the disk room stay as they
    // were.
    if (fakeLeague.files.count(path) != 0) return fileErrorExists;
    int error = leagueFileWrite(path, contents);
    if (error == 0) fakeLeague.privateFiles.insert(path);
    return error;
}

int leagueFileRemove(const std::string& path) {
    if (fakeLeague.files.erase(path) == 0) return fileErrorNotFound;
    touch(folderOf(path));
    return 0;
}

int leagueFileLinkOrCopy(const std::string& path, const std::string& newPath) {
    auto at = fakeLeague.files.find(path);
    if (at == fakeLeague.files.end()) return fileErrorNotFound;
    fakeLeague.files[newPath] = at->second;
    ++fakeLeague.links;
    return 0;
}

int leagueFolderMake(const std::string& folder) {
    // Adds every parent as well: "/a/b/c" puts in "/a", "/a/b" and then itself. The search starts
    // at 1 so that a leading slash doesn't add an empty name.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        fakeLeague.folders.insert(folder.substr(0, slash));
    }
    fakeLeague.folders.insert(folder);
    return 0;
}

int leagueFileMoveInto(const std::string& path, const std::string& folder, const std::string& name,
                       std::string& placed) {
    auto at = fakeLeague.files.find(path);
    if (at == fakeLeague.files.end()) return fileErrorNotFound;
    leagueFolderMake(folder);
    for (int n = 0; n < 1000; ++n) {
        placed = name + (n == 0 ? "" : "." + std::to_string(n));
        std::string target = folder + "/" + placed;
        // A taken name gets a number: with "x" and "x.1" there, the file is placed as "x.2".
        if (fakeLeague.files.count(target) != 0) continue;
        fakeLeague.files[target] = at->second;
        fakeLeague.files.erase(at);
        // Both folders have changed, the one the file left and the one it came to.
        touch(folderOf(path));
        touch(folder);
        return 0;
    }
    return fileErrorExists;
}

int leagueFolderList(const std::string& folder, std::vector<std::string>& names, size_t maxNames) {
    ++fakeLeague.listings;
    names.clear();
    std::string prefix = folder + "/";
    for (const auto& [path, contents] : fakeLeague.files) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        std::string name = path.substr(prefix.size());
        // Files in deeper folders are skipped; names past maxNames are dropped while the call
        // still returns 0.
        if (name.find('/') != std::string::npos || names.size() >= maxNames) continue;
        names.push_back(name);
    }
    return 0;
}

int64_t leagueFolderStamp(const std::string& folder) {
    auto at = fakeLeague.stamps.find(folder);
    // 0 stands for a folder never touched, as the first touch gives 1.
    return at == fakeLeague.stamps.end() ? 0 : at->second;
}

LeagueFlowAppend leagueFlowAppend(const std::string& flowPath, const std::string& busyPath, const std::string& line) {
    LeagueFlowAppend result;
    auto busy = fakeLeague.busyAges.find(busyPath);
    if (busy != fakeLeague.busyAges.end()) {
        result.error = fileErrorBusy;
        result.busyAgeSeconds = busy->second;
        return result;
    }
    leagueFolderMake(folderOf(flowPath));
    // The extra byte is the line end added below.
    if (!takeRoom(line.size() + 1)) {
        result.error = fileErrorWrite;
        return result;
    }
    fakeLeague.files[flowPath] += line + "\n";
    return result;
}

// Signatures are real ones (platform/signature.cc), with key pairs from
// seeds 1, 2, 3...
bool signatureMakeKeyPair(LeaguePublicKey& publicKey, SignatureSecretKey& secretKey) {
    // libsodium has to be initialised before its key functions are used.
    signatureLibraryReady();
    unsigned char seed[crypto_sign_SEEDBYTES] = {};
    // The count goes into the seed low byte first, so call 256 gives bytes 0 and 1. A reset starts
    // the same keys over.
    int n = ++fakeLeague.keySeeds;
    seed[0] = static_cast<unsigned char>(n);
    seed[1] = static_cast<unsigned char>(n >> 8);
    return crypto_sign_seed_keypair(publicKey.data(), secretKey.bytes.data(), seed) == 0;
}
