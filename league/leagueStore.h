// What a board keeps of the league in its door folder, under the league's
// lock (LEAGUE.CLV.LCK, shared by every node): LEAGUE.CLV, the roster and
// every member's latest snapshot in the packet format, signed with the
// board's own key so that a changed or cut file is noticed; LEAGUE.STA, the
// board's own sequence, the last hub sequence taken, the inbound's stamp at
// the last receive, and the files written but not yet named in a flow file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/leaguePacket.h"
#include "league/leagueConfig.h"
#include "platform/dosFile.h"
#include "platform/signature.h"

struct LeaguePending {
    FtnAddress to;
    std::string name;  // in the spool folder
};

struct LeagueStore {
    uint64_t ownSequence = 0;
    uint64_t hubSequence = 0;
    int64_t inboundStamp = 0;
    std::vector<LeaguePending> pending;
    std::vector<LeagueMember> roster;
    std::vector<LeagueSnapshot> boards;
};

// Takes the league's lock, reads the key and the store. Returns 0, or a file
// error code with problem saying why (the lock is then not held).
struct LeagueSession {
    LeagueConfig config;
    SignatureSecretKey key;
    LeaguePublicKey publicKey{};
    LeagueStore store;
    FileLock lock{-1};
    bool locked = false;
};
int leagueSessionOpen(const LeagueConfig& config, LeagueSession& session, std::string& problem);
// Writes the store back (whole, each file replaced) and lets the lock go.
int leagueSessionSave(LeagueSession& session);
void leagueSessionClose(LeagueSession& session);

// The inbound's stamp at the last receive, from LEAGUE.STA alone (no lock,
// no key): the game's start compares it with the folder's.
int64_t leagueStoredInboundStamp(const LeagueConfig& config);

// The packet's text and its signature line.
std::string leagueSignedText(const LeaguePacket& packet, const SignatureSecretKey& key);
// The time now as packets carry it: "2027-01-04 02:40:00".
std::string leagueTimeNow();
// The spool folder's absolute path (the flow file's lines name its files).
std::string leagueSpoolPath();
