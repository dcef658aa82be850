// The league packet reader on any bytes. A packet it takes keeps to its
// bounds, carries no control byte in a name, and reads back the same after
// it is written again; a fault always names a line inside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/leaguePacket.h"
#include "fuzz/fuzzCheck.h"

static bool controlFree(const std::string& text) {
    for (unsigned char ch : text) {
        if (ch < 32 || ch == 127) return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LeagueParsed parsed = leaguePacketParse(bytes, leagueSnapshotMaxBytes);
    if (parsed.fault != leagueFaultNone) {
        fuzzCheck(parsed.fault == leagueFaultTooBig || parsed.line >= 1, "a fault names its line");
        return 0;
    }
    const LeaguePacket& p = parsed.packet;
    fuzzCheck(parsed.signedBytes < bytes.size(), "the signature covers the bytes above it");
    fuzzCheck(p.members.size() <= leagueMembersMax && p.boards.size() <= leagueMembersMax, "bounded lists");
    for (const LeagueSnapshot& s : p.boards) {
        fuzzCheck(s.players.size() <= leaguePlayersMax, "bounded players");
        fuzzCheck(controlFree(s.boardName), "a board name without control bytes");
        for (const LeaguePlayer& player : s.players) {
            fuzzCheck(controlFree(player.name) && controlFree(player.title), "names without control bytes");
            fuzzCheck(player.name.size() <= leagueNameWidth && player.title.size() <= leagueTitleWidth,
                      "names within their width");
        }
    }
    std::string again = leaguePacketText(p) + leagueSignatureLine(parsed.signature);
    LeagueParsed reread = leaguePacketParse(again, leagueFileMaxBytes);
    fuzzCheck(reread.fault == leagueFaultNone, "a packet written again reads again");
    fuzzCheck(leaguePacketText(reread.packet) == leaguePacketText(p), "and says the same");
    return 0;
}
