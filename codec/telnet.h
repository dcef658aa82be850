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
// taken for one gets no stray bytes.
//
// Each side of each option keeps its state as RFC 1143 has it. Since the
// door never asks, neither side ever waits for the caller's answer, so of
// the RFC's states only "no" and "yes" occur, and the door adds one: a
// request it refused. A request is answered only when it changes an
// option's state, and a refused request is not refused again until the
// caller has taken it back (DONT after DO, WONT after WILL): a client that
// asks a thousand times gets one answer, and answers never loop.
//
// A byte 255 followed by a byte that is no telnet command (below 240) shows
// that the line carries no telnet after all (a host that took telnet out
// before it handed the socket over): both bytes are the caller's, and from
// then on every byte passes unchanged in both directions.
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

enum class TelnetPhase : uint8_t {
    data,          // the caller's bytes
    command,       // after IAC
    option,        // after IAC and DO, DONT, WILL or WONT
    subnegotiation,
    subnegotiationCommand,  // after IAC within a subnegotiation
};

// One side of one option.
enum class TelnetOption : uint8_t {
    off,
    on,
    refused,   // off, and the caller's request to turn it on already refused
};

struct TelnetState {
    TelnetPhase phase;
    uint8_t verb;                   // DO, DONT, WILL or WONT awaiting its option
    bool noTelnet;                  // the line showed it carries no telnet
    TelnetOption doorSide[256];     // the door's side of each option (WILL)
    TelnetOption callerSide[256];   // the caller's side (DO)
};

// A fresh connection: every option off, no command under way.
void telnetReset(TelnetState& state);

// Decodes count bytes from the caller: the data bytes go to data and their
// number is returned; the answers to send back, as they are to be sent, are
// appended to answers. A command split across calls is put together; a
// subnegotiation is dropped whole however long it runs, keeping nothing of
// it. data must have room for count + 1 bytes: a 255 at the end of the last
// call that turns out to be the caller's byte comes out ahead of this
// call's bytes. data may be bytes - 1, decoding in place with one byte of
// room before the bytes read.
int telnetDecode(TelnetState& state, const uint8_t* bytes, int count, uint8_t* data, std::string& answers);

// The bytes as they go out on the line: each 255 doubled while the line
// carries telnet, as they are once it showed it does not. out must hold
// twice count; returns the number written.
int telnetEscape(const TelnetState& state, const uint8_t* bytes, int count, uint8_t* out);
