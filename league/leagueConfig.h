// The league as the control file sets it up: off unless LEAGUE names one,
// and then every other word the board's role needs must be there and good.
#pragma once

#include <string>

#include "codec/ftnAddress.h"
#include "codec/leaguePacket.h"

struct LeagueConfig {
    bool on = false;
    std::string problem;      // why a league that is named cannot run
    std::string tag;          // LEAGUE, upper-cased
    FtnAddress self;          // LEAGUEADDRESS
    FtnAddress hub;           // LEAGUEHUB (SELF: this board)
    bool isHub = false;
    std::string outbound;     // LEAGUEOUTBOUND: the mailer's outbound root for this board's zone
    std::string inbound;      // LEAGUEINBOUND: the mailer's secure inbound
    std::string keyFile;      // LEAGUEKEY: this board's secret key
    LeaguePublicKey hubKey{}; // LEAGUEHUBKEY (a member's), or the hub's own
    bool hubKeyGiven = false;
    std::string boardName;    // BBSNAME
};

// The league from the control file's words in the door's state. Checks
// nothing on disk.
LeagueConfig leagueConfigFromDoor();

// The door folder's files of the league.
constexpr const char* leagueStoreName = "LEAGUE.CLV";   // the merged league, signed by this board
constexpr const char* leagueStateName = "LEAGUE.STA";   // sequences, the inbound's stamp, files not yet attached
constexpr const char* leagueSpoolFolder = "LEAGUE.OUT"; // the files the mailer sends
// Beside the secure inbound's files: where taken and refused ones go.
constexpr const char* leagueDoneFolder = "clayv.done";
constexpr const char* leagueRefusedFolder = "clayv.refused";
// A busy file older than this is reported in the log as left by a mailer
// that died (it is never removed by the door).
constexpr int64_t leagueBusyStaleSeconds = 3600;
