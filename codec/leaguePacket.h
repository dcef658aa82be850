// The league's packets: what one board sends the hub (a snapshot of its
// rankings) and what the hub sends every member (the league: its roster and
// every member's latest snapshot). Both are the same small text format, LF
// line ends, every line "key: value":
//
//   clayvorantis-league: 1            the format, always the first line
//   kind: snapshot                    or "league"
//   league: ORION                     the league's name, 1-8 letters or digits
//   from: 21:1/100                    the signer's FTN address
//   sequence: 17                      the signer's, only ever grows
//   time: 2027-01-04 02:40:00         when it was made (shown, never ordered by)
//   member: 21:1/100 <64 hex> Board   (league) the roster: address, public key, name
//   board: 21:1/100 17 2027-01-04 02:40:00|The Board's Name
//   player: 6000|JANE DOE|Sharpshooter  the board's players, best first
//   signature: <128 hex>              Ed25519 over every byte above this line
//
// A snapshot holds one board (its own, from the signer); a league holds any
// number, each board line followed by its players. Names and titles are
// outside text: they go through the door's cleaner and may not hold "|".
// Bounds: a snapshot at most leagueSnapshotMaxBytes, a league at most
// leagueFileMaxBytes; at most leaguePlayersMax players a board,
// leagueMembersMax members; names leagueNameWidth, titles leagueTitleWidth,
// board names leagueBoardNameWidth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/ftnAddress.h"

constexpr size_t leagueSnapshotMaxBytes = 16 * 1024;
constexpr size_t leagueFileMaxBytes = 8 * 1024 * 1024;
constexpr size_t leaguePlayersMax = 50;
constexpr size_t leagueMembersMax = 2000;
constexpr size_t leagueNameWidth = 30;
constexpr size_t leagueTitleWidth = 35;
constexpr size_t leagueBoardNameWidth = 60;
constexpr size_t leagueTagMax = 8;
constexpr size_t leaguePublicKeyBytes = 32;
constexpr size_t leagueSignatureBytes = 64;

using LeaguePublicKey = std::array<uint8_t, leaguePublicKeyBytes>;
using LeagueSignature = std::array<uint8_t, leagueSignatureBytes>;

struct LeaguePlayer {
    int32_t score = 0;
    std::string name;
    std::string title;
};

struct LeagueSnapshot {
    FtnAddress board;
    uint64_t sequence = 0;
    std::string time;  // "YYYY-MM-DD HH:MM:SS", the board's clock
    std::string boardName;
    std::vector<LeaguePlayer> players;
};

struct LeagueMember {
    FtnAddress address;
    LeaguePublicKey key{};
    std::string boardName;
};

enum LeagueKind : uint8_t { leagueKindSnapshot, leagueKindLeague };

struct LeaguePacket {
    LeagueKind kind = leagueKindSnapshot;
    std::string league;
    FtnAddress from;
    uint64_t sequence = 0;
    std::string time;
    std::vector<LeagueMember> members;
    std::vector<LeagueSnapshot> boards;
};

enum LeagueFault : uint8_t {
    leagueFaultNone,
    leagueFaultTooBig,    // over the cap for its kind: refused before it is read
    leagueFaultTorn,      // no format line, no signature line at the end, a cut line
    leagueFaultBadField,  // a line that is not what its key says
};

struct LeagueParsed {
    LeagueFault fault = leagueFaultNone;
    int line = 0;               // the faulty line, from 1
    std::string problem;        // what is wrong, for the log
    LeaguePacket packet;
    LeagueSignature signature{};
    size_t signedBytes = 0;     // the length of the text the signature covers
};

// The packet's text without the signature line: the bytes to sign.
std::string leaguePacketText(const LeaguePacket& packet);
// The signature line that ends a packet.
std::string leagueSignatureLine(const LeagueSignature& signature);
// Reads a packet (either kind); maxBytes is the cap for the file it came in.
// Structure only: the caller checks the signature over the first signedBytes
// bytes, the signer and the league's name.
LeagueParsed leaguePacketParse(const std::string& bytes, size_t maxBytes = leagueFileMaxBytes);

// A league name as the control file gives it: 1-8 letters or digits, upper-cased.
bool leagueTagValid(const std::string& tag);

// Hex, lower case, and back; false for anything but exactly 2*size hex digits.
std::string leagueHex(const uint8_t* bytes, size_t size);
bool leagueUnhex(const std::string& text, uint8_t* bytes, size_t size);
// "Fault line 4: ..." as said in the log.
std::string leagueFaultText(const LeagueParsed& parsed);

// The names of the league's files, made by the door and the only names it
// takes from the inbound: "<tag>_<s|l>_<zone>_<net>_<node>_<point>_<sequence>.clv"
// in lower case, s for a board's snapshot (the address is its sender's), l
// for the hub's league (the address is the member it goes to).
std::string leagueFileName(const std::string& tag, LeagueKind kind, const FtnAddress& address, uint64_t sequence);
// True when name is one of the league's (any case): the kind it says.
bool leagueFileNameMatches(const std::string& tag, const std::string& name, LeagueKind& kind);
