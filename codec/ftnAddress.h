// FidoNet-technology addresses (zone:net/node[.point]) and where a mailer's
// BinkleyTerm-style outbound keeps a node's files: the default zone's nodes
// in the outbound root itself, another zone's in the sibling folder
// "<root>.<zone as 3 hex digits>", a node's flow file named from its net and
// node in 4 hex digits each ("00010064.flo" for 1/100), a point's in the
// node's "<net><node>.pnt" folder as "0000<point>.flo".
#pragma once

#include <cstdint>
#include <string>

struct FtnAddress {
    uint16_t zone = 0;  // 1-32767
    uint16_t net = 0;
    uint16_t node = 0;
    uint16_t point = 0;  // 0: the node itself
};

bool operator==(const FtnAddress& a, const FtnAddress& b);
bool operator<(const FtnAddress& a, const FtnAddress& b);

// "21:1/100" or "21:1/100.5"; a trailing "@domain" is accepted and dropped.
// False (address untouched) for anything else: a zone of 0, a number past
// its range, a sign, a blank.
bool ftnAddressParse(const std::string& text, FtnAddress& address);
// "21:1/100", with ".5" for a point.
std::string ftnAddressText(const FtnAddress& address);

// The node's files in the outbound, without extension, relative to the
// folder that holds the outbound root: "outbound/00010064",
// "outbound.002/00010064", "outbound/00010064.pnt/00000005". root is the
// outbound root's path as configured, without a trailing slash.
std::string ftnOutboundBase(const std::string& root, uint16_t defaultZone, const FtnAddress& address);
// The folder that ftnOutboundBase's files are in.
std::string ftnOutboundFolder(const std::string& root, uint16_t defaultZone, const FtnAddress& address);
