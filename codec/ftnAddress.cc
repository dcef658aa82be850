/*
 * Turns address text into four numbers and back, compares addresses, and builds outbound paths
 * from them. The parser reads left to right with one position that number() advances, and fills a
 * local address that is copied out once the whole text has fitted. A base path is the folder path
 * plus a file name.
 */
#include "codec/ftnAddress.h"

#include <cstdio>
#include <tuple>

bool operator==(const FtnAddress& a, const FtnAddress& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

bool operator<(const FtnAddress& a, const FtnAddress& b) {
    return std::tie(a.zone, a.net, a.node, a.point) < std::tie(b.zone, b.net, b.node, b.point);
}

// A run of decimal digits at p, at most top; p moves past it.
static bool number(const std::string& text, size_t& p, uint32_t top, uint16_t& out) {
    size_t start = p;
    uint32_t value = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        value = value * 10 + static_cast<uint32_t>(text[p] - '0');
        // A digit at offset 5 would be the sixth, so "00021" passes and "000021" does not.
        // Checking at each digit also keeps value far below 32-bit overflow.
        if (value > top || p - start >= 5) return false;
        ++p;
    }
    if (p == start) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

bool ftnAddressParse(const std::string& text, FtnAddress& address) {
    std::string body = text.substr(0, text.find('@'));
    FtnAddress a;
    size_t p = 0;
    if (!number(body, p, 32767, a.zone) || a.zone == 0 || p >= body.size() || body[p++] != ':') return false;
    if (!number(body, p, 65535, a.net) || p >= body.size() || body[p++] != '/') return false;
    if (!number(body, p, 65535, a.node)) return false;
    // Without a point a.point stays 0, so "2:5/9" and "2:5/9.0" give equal addresses.
    if (p < body.size()) {
        if (body[p++] != '.' || !number(body, p, 65535, a.point)) return false;
    }
    if (p != body.size()) return false;
    address = a;
    return true;
}

std::string ftnAddressText(const FtnAddress& a) {
    std::string out = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
    if (a.point != 0) out += "." + std::to_string(a.point);
    return out;
}

static std::string hex(unsigned value, int digits) {
    char buffer[16];
    // digits is a minimum width: zone 2 gives "002", but zone 4096 gives "1000".
    std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
    return buffer;
}

std::string ftnOutboundFolder(const std::string& root, uint16_t defaultZone, const FtnAddress& a) {
    std::string folder = a.zone == defaultZone ? root : root + "." + hex(a.zone, 3);
    if (a.point != 0) folder += "/" + hex(a.net, 4) + hex(a.node, 4) + ".pnt";
    return folder;
}

std::string ftnOutboundBase(const std::string& root, uint16_t defaultZone, const FtnAddress& a) {
    std::string name = a.point != 0 ? "0000" + hex(a.point, 4) : hex(a.net, 4) + hex(a.node, 4);
    return ftnOutboundFolder(root, defaultZone, a) + "/" + name;
}
