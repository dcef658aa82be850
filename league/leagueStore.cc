/*
 * Loads, checks and writes back what the board remembers of the league. A session is opened,
 * changed in memory, saved and closed in that order, with the lock held from open to close. The
 * roster and snapshots live in a file signed with the board's own key, while the counters, inbound
 * stamp and waiting files live in a plain text one. Losing the plain one is survivable, since
 * opening recovers the board's own sequence from the signed one.
 */
#include "league/leagueStore.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "league/leagueKey.h"
#include "platform/leagueFiles.h"
#include "platform/logFile.h"

std::string leagueTimeNow() {
    LogDateTime now;
    logDateTimeNow(now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return text;
}

std::string leagueSpoolPath() { return leagueAbsolutePath(leagueSpoolFolder); }

// The signature is made over the text before its own line is added, so a reader must verify only
// the part ahead of that line.
std::string leagueSignedText(const LeaguePacket& packet, const SignatureSecretKey& key) {
    std::string text = leaguePacketText(packet);
    LeagueSignature signature;
    signatureSign(text.data(), text.size(), key, signature);
    // Appended in place: a league of a thousand boards is megabytes.
    text += leagueSignatureLine(signature);
    return text;
}

// Reads the digits right after the key: for "own-sequence: 42" it starts at index 14 and goes 4,
// then 42. It stops at the first other character, and no digit at all gives 0.
static uint64_t numberAfter(const std::string& line, const std::string& key) {
    uint64_t value = 0;
    for (size_t i = key.size(); i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    return value;
}

// Lines with an unknown key are passed over, and a field whose line is absent keeps the value
// store came with.
static void readState(const std::string& text, const std::string& tag, LeagueStore& store) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A last line without a newline is still read, and at then reaches the end and stops the
        // loop.
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.rfind("own-sequence: ", 0) == 0) store.ownSequence = numberAfter(line, "own-sequence: ");
        if (line.rfind("hub-sequence: ", 0) == 0) store.hubSequence = numberAfter(line, "hub-sequence: ");
        if (line.rfind("inbound-stamp: ", 0) == 0) {
            store.inboundStamp = static_cast<int64_t>(numberAfter(line, "inbound-stamp: "));
        }
        if (line.rfind("pending: ", 0) == 0) {
            // 9 is the length of "pending: "; what follows is the address, one space and the file
            // name, as stateText writes them.
            std::string rest = line.substr(9);
            size_t space = rest.find(' ');
            LeaguePending p;
            LeagueKind kind;
            // Only a name of the league's own shape is ever taken back.
            if (space != std::string::npos && ftnAddressParse(rest.substr(0, space), p.to) &&
                leagueFileNameMatches(tag, rest.substr(space + 1), kind)) {
                p.name = rest.substr(space + 1);
                store.pending.push_back(p);
            }
        }
    }
}

static std::string stateText(const LeagueStore& store) {
    std::string out = "own-sequence: " + std::to_string(store.ownSequence) + "\n";
    out += "hub-sequence: " + std::to_string(store.hubSequence) + "\n";
    out += "inbound-stamp: " + std::to_string(store.inboundStamp) + "\n";
    for (const LeaguePending& p : store.pending) out += "pending: " + ftnAddressText(p.to) + " " + p.name + "\n";
    return out;
}

// An unreadable state file gives stamp 0, the value of a fresh store.
int64_t leagueStoredInboundStamp(const LeagueConfig& config) {
    std::string text;
    LeagueStore store;
    if (fileReadAll(leagueStateName, text, 1024 * 1024) == 0) readState(text, config.tag, store);
    return store.inboundStamp;
}

// The key is read before the lock is taken, so a missing key leaves nothing to release. On success
// the lock stays held and the caller must call leagueSessionClose.
int leagueSessionOpen(const LeagueConfig& config, LeagueSession& session, std::string& problem) {
    session.config = config;
    int error = leagueKeyRead(config.keyFile, session.key);
    if (error != 0) {
        problem = "the key file " + config.keyFile + " cannot be read (error " + std::to_string(error) +
                  "); make one with rangedoor /LEAGUE KEY";
        return error;
    }
    signaturePublicKeyOf(session.key, session.publicKey);
    // The hub's key is its own, whatever the control file gave.
    if (config.isHub) session.config.hubKey = session.publicKey;
    error = fileLock(leagueStoreName, session.lock);
    if (error != 0) {
        problem = std::string("the league's lock cannot be had (error ") + std::to_string(error) + ")";
        return error;
    }
    session.locked = true;
    LeagueStore& store = session.store;
    store = LeagueStore();
    std::string text;
    error = fileReadAll(leagueStateName, text, 1024 * 1024);
    // A missing or unreadable state file is no error here; the counters simply start at 0.
    if (error == 0) readState(text, config.tag, store);
    error = fileReadAll(leagueStoreName, text, leagueFileMaxBytes);
    // No store yet is a board's first use of the league: success, with an empty roster and the
    // lock held.
    if (error == fileErrorNotFound) return 0;
    if (error == 0) {
        LeagueParsed parsed = leaguePacketParse(text);
        if (parsed.fault != leagueFaultNone) {
            problem = std::string(leagueStoreName) + ": " + leagueFaultText(parsed);
            error = fileErrorBadKey;
        } else if (!signatureVerify(text.data(), parsed.signedBytes, parsed.signature, session.publicKey)) {
            problem = std::string(leagueStoreName) + " is not signed by this board's key (changed by hand?)";
            error = fileErrorBadKey;
        } else {
            store.roster = std::move(parsed.packet.members);
            store.boards = std::move(parsed.packet.boards);
            // A lost or older LEAGUE.STA never sends a sequence the league
            // has seen from this board already: it would be taken as old.
            store.ownSequence = std::max(store.ownSequence, parsed.packet.sequence);
            // With 3 in the state file, 12 in the store's packet and 11 in this board's own
            // snapshot, the result is 12, and the next send uses 13.
            for (const LeagueSnapshot& b : store.boards) {
                if (b.board == config.self) store.ownSequence = std::max(store.ownSequence, b.sequence);
            }
            return 0;
        }
    } else {
        problem = std::string(leagueStoreName) + " cannot be read (error " + std::to_string(error) + ")";
    }
    // Every failure after locking ends here, so an error return never leaves the lock held.
    leagueSessionClose(session);
    return error;
}

// Uses the current own sequence without raising it, since this packet is for the board itself. The
// lock stays held until leagueSessionClose.
int leagueSessionSave(LeagueSession& session) {
    LeaguePacket packet;
    packet.kind = leagueKindLeague;
    packet.league = session.config.tag;
    packet.from = session.config.self;
    packet.sequence = session.store.ownSequence;
    packet.time = leagueTimeNow();
    packet.members = std::move(session.store.roster);
    packet.boards = std::move(session.store.boards);
    int error = fileReplace(leagueStoreName, leagueSignedText(packet, session.key));
    // The lists were only lent to the packet; without moving them back the session would go on
    // with an empty league.
    session.store.roster = std::move(packet.members);
    session.store.boards = std::move(packet.boards);
    // Written even when the store could not be, so used sequences and waiting files are still
    // remembered; the store's error is the one reported first.
    int stateError = fileReplace(leagueStateName, stateText(session.store));
    return error != 0 ? error : stateError;
}

// A second call does nothing, and the store in memory stays usable, which leagueTopRows relies on.
void leagueSessionClose(LeagueSession& session) {
    if (session.locked) fileUnlock(session.lock);
    session.locked = false;
}
