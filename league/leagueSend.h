// Sending: a packet is written whole into the spool folder (LEAGUE.OUT in
// the door folder) and attached for its node in the mailer's outbound, one
// "^/path" line (the mailer deletes the file once sent) appended to the
// node's flow file under its busy file. While the mailer holds the busy
// file the packet waits in the spool, named in LEAGUE.STA, and is attached
// at the next send or receive; a newer packet for the same node replaces a
// waiting one. A full disk leaves neither a half file nor a line naming one.
#pragma once

#include <string>
#include <vector>

#include "codec/leaguePacket.h"
#include "league/leagueStore.h"

// The board's snapshot of its players (best first, at most leaguePlayersMax
// taken), a new sequence, sent to the hub; on the hub, merged at once and
// the league sent to every member. Logs what it did; false on a failure
// (then logged with its reason in problem).
bool leagueSendSnapshot(LeagueSession& session, const std::vector<LeaguePlayer>& players, std::string& problem);
// The hub: the league (roster and every latest snapshot), signed with a new
// sequence, to every member but itself.
bool leagueSendLeague(LeagueSession& session, std::string& problem);
// Attaches what waits in the spool where the busy files let it.
void leagueAttachPending(LeagueSession& session);
