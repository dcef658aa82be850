// Telnet on a caller's line that carries a raw telnet connection: the
// commands are taken out of what the caller sends, so that none of their
// bytes ever becomes a key, and the byte 255 the door writes is doubled.
//
// Options: the door takes ECHO and SUPPRESS-GO-AHEAD on its own side and
// BINARY on both sides, and lets the caller's side SUPPRESS-GO-AHEAD; it
// refuses every other request (DO x is answered WONT x, WILL x DONT x).
// A door that reads single keys needs a client that sends each key as it is
// typed and shows only what the door echoes, which is what the door's ECHO
// and SUPPRESS-GO-AHEAD mean to a client; BINARY lets the PC character set
// through whole. The door announces nothing by itself: the host has set the
// connection up before handing it over, and a line without telnet that was
// taken for one gets no stray bytes. A request is answered only when it
// would change an option's state, so answers never loop.
#pragma once

#include <cstdint>
#include <string>

// The telnet command bytes the door knows by name.
constexpr uint8_t telnetIac = 255;
constexpr uint8_t telnetDont = 254;
constexpr uint8_t telnetDo = 253;
constexpr uint8_t telnetWont = 252;
constexpr uint8_t telnetWill = 251;
constexpr uint8_t telnetSb = 250;
constexpr uint8_t telnetSe = 240;
constexpr uint8_t telnetOptionBinary = 0;
constexpr uint8_t telnetOptionEcho = 1;
constexpr uint8_t telnetOptionSuppressGoAhead = 3;

// A subnegotiation runs at most this many bytes; one that goes on longer is
// dropped and what follows is the caller's input again, so a broken or
// hostile client cannot make the door swallow input without end.
constexpr int telnetSubnegotiationLimit = 512;

enum class TelnetPhase : uint8_t {
    data,          // the caller's bytes
    command,       // after IAC
    option,        // after IAC and DO, DONT, WILL or WONT
    subnegotiation,
    subnegotiationCommand,  // after IAC within a subnegotiation
};

struct TelnetState {
    TelnetPhase phase;
    uint8_t verb;             // DO, DONT, WILL or WONT awaiting its option
    int subnegotiationLength;
    bool doorSide[256];       // options in force on the door's side (WILL)
    bool callerSide[256];     // options in force on the caller's side (DO)
};

// A fresh connection: every option off, no command under way.
void telnetReset(TelnetState& state);

// Decodes count bytes from the caller: the data bytes go to data (at most
// count of them; data may be bytes itself) and their number is returned; the
// answers to send back, as they are to be sent, are appended to answers.
// A command split across calls is put together.
int telnetDecode(TelnetState& state, const uint8_t* bytes, int count, uint8_t* data, std::string& answers);

// The bytes as they go out on a telnet line: each 255 doubled. out must hold
// twice count; returns the number written.
int telnetEscape(const uint8_t* bytes, int count, uint8_t* out);
