/*
 * Takes league files out of the inbound and merges them into an open session's store.
 * leagueReceive picks files by name, leagueTakePacket checks the bytes and hands them to the hub's
 * or the member's handler, and an empty reason means taken. Only the session in memory is changed,
 * so the caller must save it afterwards, or the sequences, merged boards and inbound stamp are
 * lost.
 */
#include "league/leagueReceive.h"

#include "codec/leagueMerge.h"
#include "door/log/doorLog.h"
#include "league/leagueSend.h"
#include "platform/dosFile.h"
#include "platform/leagueFiles.h"

// The hub's side: a member's snapshot. The roster lookup must come before the signature check,
// because the key to check with is the one the roster holds for the sender.
static std::string snapshotFrom(LeagueSession& session, const LeagueParsed& parsed, const std::string& bytes,
                                bool& changed) {
    const LeagueConfig& c = session.config;
    const LeaguePacket& p = parsed.packet;
    if (!c.isHub) return "a snapshot, but this board is no hub";
    const LeagueMember* member = leagueMemberOf(session.store.roster, p.from);
    if (member == nullptr) return "from " + ftnAddressText(p.from) + ", which is not on the roster";
    if (p.from == c.self) return "from this board's own address";
    // The signature covers the first signedBytes of the file as received, so the raw bytes are
    // checked, not text rebuilt from the packet.
    if (!signatureVerify(bytes.data(), parsed.signedBytes, parsed.signature, member->key)) {
        return "the signature is not " + ftnAddressText(p.from) + "'s";
    }
    // The merge stands left of the || so that it runs even when an earlier file has already set
    // changed.
    changed = leagueMergeSnapshot(session.store.boards, session.store.roster, p.boards[0]) || changed;
    return "";
}

// The member's side: the hub's league file, checked with the configured hub key. The roster is
// replaced only by a newer file, while the snapshots of an older one still go through the merge.
static std::string leagueFrom(LeagueSession& session, const LeagueParsed& parsed, const std::string& bytes,
                              bool& changed) {
    const LeagueConfig& c = session.config;
    const LeaguePacket& p = parsed.packet;
    if (c.isHub) return "a league file, but this board is the hub";
    if (!(p.from == c.hub)) return "from " + ftnAddressText(p.from) + ", which is not the hub";
    if (!signatureVerify(bytes.data(), parsed.signedBytes, parsed.signature, c.hubKey)) {
        return "the signature is not the hub's";
    }
    LeagueStore& store = session.store;
    // The roster of the newest league file is the league's; an older one
    // (a replay) brings nobody back.
    if (p.sequence > store.hubSequence) {
        // With 7 stored, a file numbered 9 sets the roster and stores 9; number 8 arriving later
        // leaves both as they are.
        store.hubSequence = p.sequence;
        store.roster = p.members;
        size_t before = store.boards.size();
        leagueDropRemoved(store.boards, store.roster);
        changed = changed || store.boards.size() != before;
    }
    // Merged against the stored roster, not p.members, which in an older file may list boards
    // removed since.
    for (const LeagueSnapshot& s : p.boards) {
        changed = leagueMergeSnapshot(store.boards, store.roster, s) || changed;
    }
    return "";
}

std::string leagueTakePacket(LeagueSession& session, const std::string& bytes, LeagueKind kind, bool& changed) {
    size_t cap = kind == leagueKindSnapshot ? leagueSnapshotMaxBytes : leagueFileMaxBytes;
    LeagueParsed parsed = leaguePacketParse(bytes, cap);
    if (parsed.fault != leagueFaultNone) return leagueFaultText(parsed);
    // The name's kind chose the size cap and chooses the handler below, so the content must agree
    // with it.
    if (parsed.packet.kind != kind) return "its name and its kind differ";
    if (parsed.packet.league != session.config.tag) return "of the league " + parsed.packet.league;
    return kind == leagueKindSnapshot ? snapshotFrom(session, parsed, bytes, changed)
                                      : leagueFrom(session, parsed, bytes, changed);
}

LeagueReceived leagueReceive(LeagueSession& session) {
    LeagueReceived result;
    const LeagueConfig& c = session.config;
    std::vector<std::string> names;
    int error = leagueFolderList(c.inbound, names, leagueReceiveMaxFiles);
    if (error != 0) {
        doorLogEvent("league: the inbound " + c.inbound + " cannot be listed: " + doorLogFileError(error));
        // Returns before the stamp is renewed, so the next start still sees a difference and tries
        // again.
        return result;
    }
    for (const std::string& name : names) {
        LeagueKind kind;
        if (!leagueFileNameMatches(c.tag, name, kind)) continue;
        std::string path = c.inbound + "/" + name;
        std::string placed;
        std::string bytes;
        size_t cap = kind == leagueKindSnapshot ? leagueSnapshotMaxBytes : leagueFileMaxBytes;
        error = leagueFileRead(path, bytes, cap);
        std::string reason;
        // A file over the cap is refused and moved aside; other read errors leave it in the
        // inbound, counted as neither taken nor refused.
        if (error == fileErrorTooBig) {
            reason = "too big: over " + std::to_string(cap) + " bytes";
        } else if (error != 0) {
            doorLogEvent("league: " + path + " cannot be read: " + doorLogFileError(error));
            continue;
        } else {
            reason = leagueTakePacket(session, bytes, kind, result.changed);
        }
        if (reason.empty()) {
            ++result.taken;
            doorLogEvent("league: took " + name);
            error = leagueFileMoveInto(path, c.inbound + "/" + leagueDoneFolder, name, placed);
        } else {
            ++result.refused;
            doorLogEvent("league: refused " + name + ": " + reason);
            std::string refused = c.inbound + "/" + leagueRefusedFolder;
            // The reason goes beside the name the file was given, which a
            // file refused before under the same name has pushed to ".1".
            error = leagueFileMoveInto(path, refused, name, placed);
            if (error == 0) leagueFileWrite(refused + "/" + placed + ".why", reason + "\n");
        }
        // A failed move is only logged: the merge and the count stand, and the file stays in the
        // inbound.
        if (error != 0) doorLogEvent("league: " + path + " cannot be moved aside: " + doorLogFileError(error));
    }
    leagueAttachPending(session);
    // One send after the whole loop, so ten new snapshots make one round of league files, not ten.
    // The problem text can be dropped because the send logs each failure itself.
    if (c.isHub && result.changed) {
        std::string problem;
        leagueSendLeague(session, problem);
    }
    // Read last, because moving files out changes the folder's own modification moment; an earlier
    // stamp would make the next start receive again for nothing.
    session.store.inboundStamp = leagueFolderStamp(c.inbound);
    return result;
}
