/*
 * Turns the control file's league words, as the door state holds them, into one LeagueConfig. The
 * first fault found stays in problem and later checks then leave it alone. With no league named,
 * both on and problem keep their defaults, which is how callers tell a board without a league from
 * one whose league cannot run.
 */
#include "league/leagueConfig.h"

#include "codec/textUtil.h"
#include "door/state/doorState.h"

static std::string trailingSlashOff(const std::string& path) {
    // "/mail/out//" becomes "/mail/out"; a lone "/" stays, as does an empty path, so the
    // missing-word checks still see it.
    std::string out = path;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

LeagueConfig leagueConfigFromDoor() {
    const DoorState& d = doorState;
    LeagueConfig c;
    if (d.leagueName.empty()) return c;
    c.tag = upperCase(d.leagueName);
    c.boardName = d.bbsName;
    c.outbound = trailingSlashOff(d.leagueOutbound);
    c.inbound = trailingSlashOff(d.leagueInbound);
    c.keyFile = d.leagueKeyFile;
    if (!leagueTagValid(c.tag)) {
        c.problem = "LEAGUE " + d.leagueName + ": a league's name is 1 to 8 letters or digits";
    } else if (!ftnAddressParse(d.leagueAddress, c.self)) {
        c.problem = "LEAGUEADDRESS \"" + d.leagueAddress + "\" is not an address like 21:1/100";
    } else if (upperCase(d.leagueHub) == "SELF") {
        c.hub = c.self;
        c.isHub = true;
    } else if (!ftnAddressParse(d.leagueHub, c.hub)) {
        c.problem = "LEAGUEHUB \"" + d.leagueHub + "\" is neither SELF nor an address like 21:1/1";
    } else {
        c.isHub = c.hub == c.self;
    }
    if (c.problem.empty() && c.outbound.empty()) c.problem = "LEAGUEOUTBOUND is missing";
    if (c.problem.empty() && c.inbound.empty()) c.problem = "LEAGUEINBOUND is missing";
    if (c.problem.empty() && c.keyFile.empty()) c.problem = "LEAGUEKEY is missing";
    // Runs on a hub too, so a malformed key stops the league there as well.
    if (!d.leagueHubKey.empty()) {
        c.hubKeyGiven = leagueUnhex(d.leagueHubKey, c.hubKey.data(), c.hubKey.size());
        if (c.problem.empty() && !c.hubKeyGiven) c.problem = "LEAGUEHUBKEY is not 64 hex digits";
    }
    if (c.problem.empty() && !c.isHub && !c.hubKeyGiven) c.problem = "LEAGUEHUBKEY is missing (the hub's public key)";
    c.on = c.problem.empty();
    return c;
}
