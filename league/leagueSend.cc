#include "league/leagueSend.h"

#include <utility>

#include "codec/leagueMerge.h"
#include "door/log/doorLog.h"
#include "platform/dosFile.h"
#include "platform/leagueFiles.h"

static std::string flowBase(const LeagueConfig& c, const FtnAddress& to) {
    return ftnOutboundBase(c.outbound, c.self.zone, to);
}

// One flow line for the spool file; false while the node is busy or on a
// failure (logged).
static bool attach(const LeagueConfig& c, const LeaguePending& p) {
    std::string base = flowBase(c, p.to);
    LeagueFlowAppend result = leagueFlowAppend(base + ".flo", base + ".bsy", "^" + leagueSpoolPath() + "/" + p.name);
    if (result.error == fileErrorBusy) {
        if (result.busyAgeSeconds > leagueBusyStaleSeconds) {
            doorLogEvent("league: " + base + ".bsy is " + std::to_string(result.busyAgeSeconds) +
                         " seconds old: a mailer that ended without removing it? " + p.name + " waits");
        }
        return false;
    }
    if (result.error != 0) {
        doorLogEvent("league: " + p.name + " cannot be attached for " + ftnAddressText(p.to) + ": " +
                     doorLogFileError(result.error));
        return false;
    }
    return true;
}

void leagueAttachPending(LeagueSession& session) {
    std::vector<LeaguePending> still;
    for (const LeaguePending& p : session.store.pending) {
        if (!attach(session.config, p)) still.push_back(p);
    }
    session.store.pending = still;
}

// Writes the packet into the spool and attaches it, or leaves it waiting; a
// waiting older packet for the same node goes (it was never named in a flow
// file, and the new one carries everything it did).
// With linkFrom set, the packet is that spool file's, given one more name.
static bool queue(LeagueSession& session, const FtnAddress& to, const std::string& name, const std::string& text,
                  std::string& problem, const std::string& linkFrom = "") {
    std::string spool = leagueSpoolPath();
    int error = leagueFolderMake(spool);
    if (error == 0) {
        error = linkFrom.empty() ? leagueFileWrite(spool + "/" + name, text)
                                 : leagueFileLinkOrCopy(spool + "/" + linkFrom, spool + "/" + name);
    }
    if (error != 0) {
        problem = name + " cannot be written: " + doorLogFileError(error);
        doorLogEvent("league: " + problem);
        return false;
    }
    std::vector<LeaguePending>& pending = session.store.pending;
    for (size_t i = 0; i < pending.size();) {
        if (pending[i].to == to) {
            leagueFileRemove(spool + "/" + pending[i].name);
            pending.erase(pending.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    LeaguePending p{to, name};
    if (!attach(session.config, p)) pending.push_back(p);
    return true;
}

static void putSelfOnRoster(LeagueSession& session) {
    const LeagueConfig& c = session.config;
    for (LeagueMember& m : session.store.roster) {
        if (m.address == c.self) {
            m.key = session.publicKey;
            m.boardName = c.boardName;
            return;
        }
    }
    session.store.roster.push_back({c.self, session.publicKey, c.boardName});
}

bool leagueSendLeague(LeagueSession& session, std::string& problem) {
    const LeagueConfig& c = session.config;
    LeaguePacket packet;
    packet.kind = leagueKindLeague;
    packet.league = c.tag;
    packet.from = c.self;
    packet.sequence = ++session.store.ownSequence;
    packet.time = leagueTimeNow();
    // The store's lists lent to the packet for its text, not copied.
    packet.members = std::move(session.store.roster);
    packet.boards = std::move(session.store.boards);
    std::string text = leagueSignedText(packet, session.key);
    session.store.roster = std::move(packet.members);
    session.store.boards = std::move(packet.boards);
    // One file written, a link for every other member: a league of a
    // thousand boards is not a thousand copies.
    bool good = true;
    std::string first;
    for (const LeagueMember& m : session.store.roster) {
        if (m.address == c.self) continue;
        std::string name = leagueFileName(c.tag, leagueKindLeague, m.address, packet.sequence);
        bool queued = queue(session, m.address, name, text, problem, first);
        if (queued && first.empty()) first = name;
        good = queued && good;
    }
    return good;
}

bool leagueSendSnapshot(LeagueSession& session, const std::vector<LeaguePlayer>& players, std::string& problem) {
    const LeagueConfig& c = session.config;
    LeaguePacket packet;
    packet.kind = leagueKindSnapshot;
    packet.league = c.tag;
    packet.from = c.self;
    packet.sequence = ++session.store.ownSequence;
    packet.time = leagueTimeNow();
    LeagueSnapshot s;
    s.board = c.self;
    s.sequence = packet.sequence;
    s.time = packet.time;
    s.boardName = c.boardName;
    for (size_t i = 0; i < players.size() && i < leaguePlayersMax; ++i) s.players.push_back(players[i]);
    // The snapshot as it reads back, so that the hub's own copy is the same
    // as every member's (cleaned names, no separators).
    packet.boards.push_back(s);
    std::string text = leagueSignedText(packet, session.key);
    LeagueParsed reread = leaguePacketParse(text, leagueSnapshotMaxBytes);
    if (reread.fault != leagueFaultNone) {
        problem = "the snapshot does not read back: " + leagueFaultText(reread);
        return false;
    }
    if (c.isHub) {
        putSelfOnRoster(session);
        leagueMergeSnapshot(session.store.boards, session.store.roster, reread.packet.boards[0]);
        return leagueSendLeague(session, problem);
    }
    leagueMergeSnapshot(session.store.boards, session.store.roster, reread.packet.boards[0]);
    return queue(session, c.hub, leagueFileName(c.tag, leagueKindSnapshot, c.self, packet.sequence), text, problem);
}
