// "rangedoor /LEAGUE ...": the sysop's commands of the league, answered on
// standard output (a fault on standard error) without the door's screen.
//   /LEAGUE                        the league's state
//   /LEAGUE KEY                    makes the board's key pair, prints the public key
//   /LEAGUE ADD <address> <key> <board name>   (hub) admits a member
//   /LEAGUE REMOVE <address>       (hub) removes one
//   /LEAGUE SEND                   sends the board's snapshot (players given)
//   /LEAGUE RECEIVE                takes the inbound's league files
#pragma once

#include <string>
#include <vector>

#include "codec/leaguePacket.h"

// The words after /LEAGUE; players are the board's, best first (for SEND).
// Returns the exit code: 0, 1 for a refusal (the reason on standard error),
// 2 for a usage mistake.
int leagueCommand(const std::vector<std::string>& words, const std::vector<LeaguePlayer>& players);
