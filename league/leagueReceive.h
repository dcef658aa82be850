// Receiving: the league's files are taken from the mailer's secure inbound
// by the league's own name pattern only (codec/leaguePacket.h); any other
// file there is left alone. Each is checked whole in bounded memory (its
// size before it is read, its shape, the league's name, its signer on the
// roster or the hub, its signature), merged, and moved aside into the
// inbound's clayv.done or clayv.refused folder; a refused file is kept with
// its reason beside it ("<name>.why") and in CLAYV.LOG. The hub then sends
// the merged league to every member.
#pragma once

#include <string>

#include "league/leagueStore.h"

struct LeagueReceived {
    int taken = 0;
    int refused = 0;
    bool changed = false;  // the league changed
};

// Takes what the inbound holds; at most leagueReceiveMaxFiles files a call.
constexpr size_t leagueReceiveMaxFiles = 10000;
LeagueReceived leagueReceive(LeagueSession& session);
// The check of one packet's bytes, without the file: "" when taken, or the
// reason it is refused. kind is the kind its file name said.
std::string leagueTakePacket(LeagueSession& session, const std::string& bytes, LeagueKind kind, bool& changed);
