/*
 * Builds the sentences both console commands show the sysop, from the platform's verdicts and from
 * the door's own bytes. The two problem functions return an empty string when they have nothing to
 * report, and callers then go on to their own checks. Door text passes through watchShown before
 * it joins a message.
 */
#include "watch/watchWords.h"

#include <cstdint>

#include "codec/cp437.h"
#include "codec/watchProtocol.h"
#include "platform/standardOutput.h"

std::string watchUserWords(const WatchUser& user) {
    if (!user.name.empty()) return "user " + user.name;
    return "user id " + std::to_string(user.id);
}

std::string watchFolderProblem(const WatchFolder& folder) {
    switch (folder.verdict) {
    case watchFolderTrusted:
    // A missing folder gives no words here, so callers test for it first and word it themselves.
    case watchFolderMissing: return "";
    case watchFolderUnexamined: return "cannot examine nodes/: " + folder.systemError;
    case watchFolderLink: return "nodes/ is a symbolic link, not a folder; not using it";
    case watchFolderNotFolder: return "nodes/ is not a folder; not using it";
    case watchFolderStranger:
        return "nodes/ belongs to " + watchUserWords(folder.owner) + ", not to you" +
               (folder.asRoot ? " or the door folder's owner" : "") + "; only that user and root may use its console";
    case watchFolderShared: return "nodes/ may be written by users other than its owner; not using it";
    }
    return "";
}

std::string watchTrustProblem(const std::string& path, const WatchLink& link) {
    if (link.fault == watchLinkNotSocket) return path + " is not a socket";
    if (link.fault == watchLinkStranger) {
        return path + " is answered by " + watchUserWords(link.peer) + ", not by nodes/'s owner; not using it";
    }
    return "";
}

std::string watchShown(const std::string& text) {
    std::string out;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (char ch : watchPlainText(text)) cp437AppendUtf8(static_cast<uint8_t>(ch), out);
    return out;
}

std::string watchEndMessage(const std::string& node, const std::string& payload) {
    // Read as unsigned, so a byte of 0xFF is exit code 255, not -1; an empty payload counts as 0.
    int code = payload.empty() ? 0 : static_cast<uint8_t>(payload[0]);
    std::string how = payload.size() > 1 ? watchShown(payload.substr(1)) : "";
    std::string message = "Node " + node + " has ended";
    if (!how.empty()) message += ": " + how;
    return message + " (exit code " + std::to_string(code) + ").";
}

// Returning the code lets a caller report and leave in one statement, and standard error keeps
// refusals out of the /WHO listing.
int watchRefuse(const std::string& why, int code) {
    standardErrorWrite("rangedoor: " + why + "\n");
    return code;
}
