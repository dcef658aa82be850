/*
 * Carries out the words given after /LEAGUE and returns the outcome as a code: 0 when done, 1 for
 * a refusal, 2 for an unknown word. KEY needs only the configuration, so it is answered first; the
 * other words need a league that is on and share one open session. The helpers change that
 * session's store in memory, and leagueCommand alone saves and closes it at the end. Results go to
 * standard output, refusals to standard error.
 */
#include "league/leagueCommand.h"

#include "codec/leagueMerge.h"
#include "codec/outsideText.h"
#include "codec/textUtil.h"
#include "door/log/doorLog.h"
#include "league/leagueConfig.h"
#include "league/leagueKey.h"
#include "league/leagueReceive.h"
#include "league/leagueSend.h"
#include "league/leagueStore.h"
#include "platform/leagueFiles.h"
#include "platform/standardOutput.h"

// Returns 1 so that a caller can report the reason and hand back the failure code in one
// statement.
static int refuse(const std::string& why) {
    standardErrorWrite("rangedoor: /LEAGUE: " + why + "\n");
    return 1;
}

static int makeKey(const LeagueConfig& c) {
    if (c.keyFile.empty()) return refuse("LEAGUEKEY names no key file in CLAYV.CTL");
    LeaguePublicKey publicKey;
    int error = leagueKeyCreate(c.keyFile, publicKey);
    // A second KEY ends here with code 0: the stored secret is left alone and the public key is
    // worked out from it again, so the sysop can print it as often as needed.
    if (error == fileErrorExists) {
        SignatureSecretKey secretKey;
        if (leagueKeyRead(c.keyFile, secretKey) != 0) return refuse(c.keyFile + " exists and is not a key file");
        signaturePublicKeyOf(secretKey, publicKey);
        standardOutputWrite("The key file " + c.keyFile + " exists already and is kept. Its public key:\n" +
                            leagueHex(publicKey.data(), publicKey.size()) + "\n");
        return 0;
    }
    if (error != 0) return refuse(c.keyFile + " cannot be created: " + doorLogFileError(error));
    doorLogEvent("league: a new key pair in " + c.keyFile);
    standardOutputWrite("The board's key pair is made; the secret key is in " + c.keyFile +
                        " (readable by you only: keep it, never send it).\nThe public key, for the hub's sysop:\n" +
                        leagueHex(publicKey.data(), publicKey.size()) + "\n");
    return 0;
}

// Words from the given index on, with one space between them: ADD, address, key, Night, Owl from 3
// gives "Night Owl". Empty when the index is past the last word.
static std::string joined(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) out += (out.empty() ? "" : " ") + words[i];
    return out;
}

static int addMember(LeagueSession& s, const std::vector<std::string>& words) {
    LeagueMember m;
    // The count is tested first, because the two parses index words 1 and 2; the fourth word makes
    // sure there is a board name. A failed parse may leave m half filled, but m is dropped with
    // the refusal.
    if (words.size() < 4 || !ftnAddressParse(words[1], m.address) ||
        !leagueUnhex(words[2], m.key.data(), m.key.size())) {
        return refuse("ADD <address> <public key: 64 hex digits> <board name>");
    }
    m.boardName = joined(words, 3);
    bool replaced = false;
    // The address identifies a member: adding one that is on the roster replaces its key and name
    // in place.
    for (LeagueMember& other : s.store.roster) {
        if (other.address == m.address) {
            other = m;
            replaced = true;
        }
    }
    // The limit holds for new members only, so a full roster can still have an entry changed.
    if (!replaced) {
        if (s.store.roster.size() >= leagueMembersMax) return refuse("the roster is full");
        s.store.roster.push_back(m);
    }
    doorLogEvent("league: " + std::string(replaced ? "member changed: " : "member added: ") +
                 ftnAddressText(m.address) + " " + m.boardName);
    standardOutputWrite((replaced ? "Changed " : "Added ") + ftnAddressText(m.address) + " " + m.boardName + "\n");
    return 0;
}

static int removeMember(LeagueSession& s, const std::vector<std::string>& words) {
    FtnAddress address;
    if (words.size() != 2 || !ftnAddressParse(words[1], address)) return refuse("REMOVE <address>");
    size_t before = s.store.roster.size();
    // The remaining members are gathered in a copy, and an unchanged size shows that the address
    // was not there; the roster is untouched by that refusal.
    std::vector<LeagueMember> kept;
    for (const LeagueMember& m : s.store.roster) {
        if (!(m.address == address)) kept.push_back(m);
    }
    if (kept.size() == before) return refuse(ftnAddressText(address) + " is not on the roster");
    s.store.roster = kept;
    // Must follow the assignment above, since it goes by the roster that no longer holds the
    // member.
    leagueDropRemoved(s.store.boards, s.store.roster);
    doorLogEvent("league: member removed: " + ftnAddressText(address));
    standardOutputWrite("Removed " + ftnAddressText(address) + "\n");
    return 0;
}

static std::string stateText(LeagueSession& s) {
    const LeagueConfig& c = s.config;
    std::string out = "League " + c.tag + ": this board " + ftnAddressText(c.self) +
                      (c.isHub ? ", the hub" : ", hub " + ftnAddressText(c.hub)) + ", sequence " +
                      std::to_string(s.store.ownSequence) + "\n";
    out += "Members (" + std::to_string(s.store.roster.size()) + "):\n";
    for (const LeagueMember& m : s.store.roster) {
        std::string line = "  " + outsideTextFit(ftnAddressText(m.address), 18) + " " + m.boardName;
        // Stays null when the store has no snapshot for this member, which is shown as such and
        // not as sequence 0.
        const LeagueSnapshot* last = nullptr;
        for (const LeagueSnapshot& b : s.store.boards) {
            if (b.board == m.address) last = &b;
        }
        line += last == nullptr ? ": no snapshot yet"
                                : ": sequence " + std::to_string(last->sequence) + " of " + last->time + ", " +
                                      std::to_string(last->players.size()) + " players";
        out += line + "\n";
    }
    std::vector<std::string> names;
    leagueFolderList(leagueSpoolPath(), names, 10000);
    out += "Waiting in the outbound (" + std::to_string(names.size()) + "):\n";
    for (const std::string& name : names) {
        // A spool file counts as attached unless its name is still on the pending list.
        // leagueCommand tries the pending ones just before this text is made, so those marked here
        // are the ones left over.
        bool attached = true;
        for (const LeaguePending& p : s.store.pending) attached = attached && p.name != name;
        out += "  " + name + (attached ? "" : " (not yet attached: the node was busy)") + "\n";
    }
    std::string refusedFolder = c.inbound + "/" + leagueRefusedFolder;
    leagueFolderList(refusedFolder, names, 10000);
    std::string refused;
    int count = 0;
    for (const std::string& name : names) {
        // A reason file belongs to the refused file beside it and is not counted: "a.pkt" with
        // "a.pkt.why" makes one entry. The size test keeps the subtraction from going below zero.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".why") == 0) continue;
        std::string why;
        // Trailing newlines would break the one-line entry; a reason of nothing but newlines
        // becomes empty and reads as "(no reason kept)".
        leagueFileRead(refusedFolder + "/" + name + ".why", why, 4096);
        while (!why.empty() && why.back() == '\n') why.pop_back();
        refused += "  " + name + ": " + (why.empty() ? "(no reason kept)" : outsideTextClean(why)) + "\n";
        ++count;
    }
    // The entries were collected apart because their count has to stand in the heading above them.
    out += "Refused (" + std::to_string(count) + ", kept in " + refusedFolder + "):\n" + refused;
    return out;
}

int leagueCommand(const std::vector<std::string>& words, const std::vector<LeaguePlayer>& players) {
    LeagueConfig config = leagueConfigFromDoor();
    // Upper case lets the word be typed in either case; an empty word asks for the state.
    std::string word = words.empty() ? "" : upperCase(words[0]);
    // Comes before the test of config.on, so a key pair can be made while the league is not yet
    // set up.
    if (word == "KEY") return makeKey(config);
    if (!config.on) {
        return refuse(config.problem.empty() ? "CLAYV.CTL names no league (LEAGUE and its words)" : config.problem);
    }
    if ((word == "ADD" || word == "REMOVE") && !config.isHub) return refuse(word + " is for the hub's sysop");
    // Unknown words are turned away before a session is opened, which also leaves RECEIVE as the
    // only word that can reach the last branch below.
    if (!word.empty() && word != "ADD" && word != "REMOVE" && word != "SEND" && word != "RECEIVE") {
        standardErrorWrite("rangedoor: /LEAGUE: unknown word " + words[0] +
                           " (KEY, ADD, REMOVE, SEND, RECEIVE, or none for the state)\n");
        return 2;
    }
    LeagueSession session;
    std::string problem;
    if (leagueSessionOpen(config, session, problem) != 0) return refuse(problem);
    int code = 0;
    bool changed = false;
    if (word.empty()) {
        leagueAttachPending(session);
        standardOutputWrite(stateText(session));
    } else if (word == "ADD" || word == "REMOVE") {
        code = word == "ADD" ? addMember(session, words) : removeMember(session, words);
        // A refused ADD or REMOVE leaves this false, so no roster is sent out for it.
        changed = code == 0;
    } else if (word == "SEND") {
        if (!leagueSendSnapshot(session, players, problem)) code = refuse(problem);
        standardOutputWrite("Sent the snapshot, sequence " + std::to_string(session.store.ownSequence) + "\n");
    } else {
        // Refused files show in the printed count only; the code stays 0.
        LeagueReceived got = leagueReceive(session);
        standardOutputWrite("Took " + std::to_string(got.taken) + ", refused " + std::to_string(got.refused) +
                            (got.refused > 0 ? " (see /LEAGUE and CLAYV.LOG)" : "") + "\n");
    }
    // Sent before the save, so that whatever the sending changes in the session's store is written
    // with the new roster.
    if (changed && !leagueSendLeague(session, problem)) code = refuse(problem);
    // Reached after a refusal too, and for the plain state, whose attaching of pending files may
    // have changed the store. The session is closed only after its save.
    int error = leagueSessionSave(session);
    leagueSessionClose(session);
    // A save error is reported only when nothing was refused before it, so an earlier refusal
    // keeps its own message and code.
    if (error != 0 && code == 0) code = refuse(std::string(leagueStoreName) + " cannot be written: " + doorLogFileError(error));
    return code;
}
