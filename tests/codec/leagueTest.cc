/*
 * Tests the league from addresses to the final table: FTN addresses and the outbound names made
 * from them, the packet text written and read back, the merging of snapshots by sequence, and the
 * names of the packet files. The helpers build on each other: address parses a literal, snapshot
 * and leaguePacket make valid data with it, and signedText adds a filler signature. Most refusal
 * cases start from such a valid packet and spoil one thing. Merge results are compared as one
 * string from summary, so the order of the boards counts as well.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/ftnAddress.h"
#include "codec/leagueMerge.h"
#include "codec/leaguePacket.h"

static FtnAddress address(const char* text) {
    FtnAddress a;
    // A literal that does not parse fails the test but does not stop it, so the message names the
    // text to look for.
    EXPECT_TRUE(ftnAddressParse(text, a)) << text;
    return a;
}

TEST(FtnAddress, ParsesAndFormats) {
    struct Case {
        const char* in;
        bool good;
        const char* out;
    };
    // The zone must be 1 to 32767 and the net at most 65535. A domain is accepted but not written
    // back, and point 0 is left out of the text. A number of six digits is refused even when its
    // value, as in 000001, is small.
    const Case cases[] = {
        {"21:1/100", true, "21:1/100"},      {"21:1/100.5", true, "21:1/100.5"},
        {"2:5020/1@fidonet", true, "2:5020/1"}, {"1:2/3.0", true, "1:2/3"},
        {"0:1/1", false, ""},                {"32768:1/1", false, ""},
        {"1:65536/1", false, ""},            {"1:1", false, ""},
        {"1:1/", false, ""},                 {"1:-1/2", false, ""},
        {" 1:1/2", false, ""},               {"1:1/2.", false, ""},
        {"1:1/2x", false, ""},               {"", false, ""},
        {"1:000001/2", false, ""},
    };
    for (const Case& c : cases) {
        FtnAddress a;
        EXPECT_EQ(ftnAddressParse(c.in, a), c.good) << c.in;
        if (c.good) {
            EXPECT_EQ(ftnAddressText(a), c.out) << c.in;
        }
    }
}

TEST(FtnAddress, NamesTheOutboundFiles) {
    struct Case {
        const char* address;
        const char* base;
    };
    // Net and node are four hex digits each: 5020/1 gives 139c0001 and 1/100 gives 00010064. The
    // home zone, 21 here, uses the plain folder; another zone adds its number in three hex digits,
    // so 2 gives .002 and 4095 gives .fff. A point gets a folder named after its node, with the
    // point in eight digits.
    const Case cases[] = {
        {"21:1/100", "/var/ftn/outbound/00010064"},
        {"2:5020/1", "/var/ftn/outbound.002/139c0001"},
        {"21:1/100.5", "/var/ftn/outbound/00010064.pnt/00000005"},
        {"4095:65535/65535", "/var/ftn/outbound.fff/ffffffff"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ftnOutboundBase("/var/ftn/outbound", 21, address(c.address)), c.base) << c.address;
    }
    // The folder part of a point's base is the .pnt folder, which has to exist before a file can
    // be put in it.
    EXPECT_EQ(ftnOutboundFolder("/o", 21, address("21:1/100.5")), "/o/00010064.pnt");
}

static LeagueSnapshot snapshot(const char* board, uint64_t sequence, int32_t score, const char* name = "JANE DOE") {
    LeagueSnapshot s;
    s.board = address(board);
    s.sequence = sequence;
    s.time = "2027-01-04 02:40:00";
    // Differs on purpose from the name roster gives the same address, so that a table shows which
    // of the two it took.
    s.boardName = std::string("Board ") + board;
    s.players.push_back({score, name, "Sharpshooter"});
    return s;
}

static std::string signedText(const LeaguePacket& p) {
    LeagueSignature signature{};
    // The filler is no real signature. The parse takes it all the same, so it reads the signature
    // and hands it back with signedBytes, without checking one against the other.
    signature.fill(0xab);
    return leaguePacketText(p) + leagueSignatureLine(signature);
}

// The text of this packet has ten lines once signed: format, kind, league, sender, sequence, time,
// one member, one board, one player, signature. The line numbers in RefusesFaultsWithTheirLine
// rest on this, so another member or player here would move them.
static LeaguePacket leaguePacket() {
    LeaguePacket p;
    p.kind = leagueKindLeague;
    p.league = "ORION";
    p.from = address("21:1/1");
    p.sequence = 4;
    p.time = "2027-01-04 02:40:00";
    LeagueMember m;
    m.address = address("21:1/100");
    m.key.fill(7);
    m.boardName = "Board A";
    p.members.push_back(m);
    p.boards.push_back(snapshot("21:1/100", 9, 6000));
    return p;
}

TEST(LeaguePacket, ReadsWhatItWrites) {
    LeaguePacket p = leaguePacket();
    std::string text = signedText(p);
    LeagueParsed parsed = leaguePacketParse(text);
    ASSERT_EQ(parsed.fault, leagueFaultNone) << leagueFaultText(parsed);
    // The signature covers the text before its own line, so the count must end exactly where
    // leaguePacketText ends.
    EXPECT_EQ(parsed.signedBytes, leaguePacketText(p).size());
    EXPECT_EQ(parsed.signature[0], 0xab);
    EXPECT_EQ(parsed.packet.kind, leagueKindLeague);
    EXPECT_EQ(parsed.packet.sequence, 4u);
    ASSERT_EQ(parsed.packet.members.size(), 1u);
    EXPECT_EQ(parsed.packet.members[0].key[31], 7);
    ASSERT_EQ(parsed.packet.boards.size(), 1u);
    EXPECT_EQ(parsed.packet.boards[0].players[0].score, 6000);
    EXPECT_EQ(parsed.packet.boards[0].players[0].title, "Sharpshooter");
    // Writing the parsed packet again must give the same bytes, or a signature made over the first
    // text would not fit the second.
    EXPECT_EQ(leaguePacketText(parsed.packet), leaguePacketText(p));
}

TEST(LeaguePacket, NamesAreCleanedAndLoseTheSeparator) {
    LeaguePacket p = leaguePacket();
    // The bar separates the fields of a player line, so left in a name it would push part of the
    // name into the title. It comes back as "!", and the escape byte is gone.
    p.boards[0].players[0].name = "EVIL|NAME\x1b[2J";
    LeagueParsed parsed = leaguePacketParse(signedText(p));
    ASSERT_EQ(parsed.fault, leagueFaultNone) << leagueFaultText(parsed);
    EXPECT_EQ(parsed.packet.boards[0].players[0].name, "EVIL!NAME[2J");
}

TEST(LeaguePacket, RefusesFaultsWithTheirLine) {
    std::string good = signedText(leaguePacket());
    // Changes the first match only. A text that is not found is named by the check before replace
    // throws on the bad position.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        LeagueFault fault;
        int line;
    };
    const Case cases[] = {
        {"empty", "", leagueFaultTorn, 1},
        {"another format", replaced("clayvorantis-league: 1", "clayvorantis-league: 2"), leagueFaultTorn, 1},
        {"cut before the signature", good.substr(0, good.find("signature")), leagueFaultTorn, 10},
        {"cut inside the signature", good.substr(0, good.size() - 3), leagueFaultTorn, 10},
        {"an unknown kind", replaced("kind: league", "kind: other"), leagueFaultBadField, 2},
        {"a lower-case league", replaced("league: ORION", "league: orion"), leagueFaultBadField, 3},
        {"a domain in the sender", replaced("from: 21:1/1", "from: 21:1/1@x"), leagueFaultBadField, 4},
        {"a signed sequence", replaced("sequence: 4", "sequence: -4"), leagueFaultBadField, 5},
        {"a bad time", replaced("02:40:00\nmember", "02:40\nmember"), leagueFaultBadField, 6},
        {"a short key", replaced("0707|", "07|"), leagueFaultBadField, 7},
        {"a score past 32 bits", replaced("player: 6000", "player: 2147483648"), leagueFaultBadField, 9},
        {"a player without a title", replaced("|Sharpshooter", ""), leagueFaultBadField, 9},
        {"an unknown line", replaced("player:", "prayer:"), leagueFaultBadField, 9},
        {"bytes after the signature", good + "x", leagueFaultBadField, 11},
        {"a short signature", replaced("abab\n", "ab\n"), leagueFaultBadField, 10},
        {"a too long line", replaced("Sharpshooter", std::string(600, 'S')), leagueFaultBadField, 9},
    };
    for (const Case& c : cases) {
        LeagueParsed parsed = leaguePacketParse(c.text);
        EXPECT_EQ(parsed.fault, c.fault) << c.name << ": " << leagueFaultText(parsed);
        EXPECT_EQ(parsed.line, c.line) << c.name << ": " << leagueFaultText(parsed);
    }
    // The second argument is the most bytes accepted, here one fewer than the text has.
    EXPECT_EQ(leaguePacketParse(good, good.size() - 1).fault, leagueFaultTooBig);
}

TEST(LeaguePacket, ASnapshotHoldsItsSendersBoardOnly) {
    // The kind is not set, so these cases also rest on the default that LeaguePacket gives it.
    LeaguePacket p;
    p.league = "ORION";
    p.from = address("21:1/100");
    p.sequence = 9;
    p.time = "2027-01-04 02:40:00";
    p.boards.push_back(snapshot("21:1/100", 9, 10));
    EXPECT_EQ(leaguePacketParse(signedText(p)).fault, leagueFaultNone);
    // Each variant is a copy of the packet just accepted with one rule broken, so the refusal can
    // come from nothing else: a board other than the sender's, a second board, a member list, no
    // board at all.
    LeaguePacket other = p;
    other.boards[0].board = address("21:1/200");
    EXPECT_EQ(leaguePacketParse(signedText(other)).fault, leagueFaultBadField);
    LeaguePacket two = p;
    two.boards.push_back(snapshot("21:1/100", 9, 10));
    EXPECT_EQ(leaguePacketParse(signedText(two)).fault, leagueFaultBadField);
    LeaguePacket roster = p;
    roster.members.push_back({address("21:1/100"), {}, "A"});
    EXPECT_EQ(leaguePacketParse(signedText(roster)).fault, leagueFaultBadField);
    LeaguePacket empty = p;
    empty.boards.clear();
    EXPECT_EQ(leaguePacketParse(signedText(empty)).fault, leagueFaultBadField);
}

TEST(LeaguePacket, KeepsToItsBounds) {
    LeaguePacket p = leaguePacket();
    // One player over the limit. The problem text is checked too, because the same fault stands
    // for many other errors.
    p.boards[0].players.assign(leaguePlayersMax + 1, {1, "A", "B"});
    LeagueParsed parsed = leaguePacketParse(signedText(p));
    EXPECT_EQ(parsed.fault, leagueFaultBadField);
    EXPECT_EQ(parsed.problem, "too many players");
}

static std::vector<LeagueMember> roster(std::initializer_list<const char*> addresses) {
    std::vector<LeagueMember> members;
    // The address doubles as the board's name, and the key stays all zero because merging and
    // tabling are tested without signatures.
    for (const char* a : addresses) members.push_back({address(a), {}, a});
    return members;
}

static std::vector<LeagueSnapshot> merged(const std::vector<LeagueSnapshot>& arrivals,
                                          const std::vector<LeagueMember>& members) {
    std::vector<LeagueSnapshot> boards;
    // Applies the arrivals one by one to an empty list, so their order is the order of receipt.
    // Whether each was taken is ignored here; DropsRemovedMembers checks that result.
    for (const LeagueSnapshot& s : arrivals) leagueMergeSnapshot(boards, members, s);
    return boards;
}

static std::string summary(const std::vector<LeagueSnapshot>& boards) {
    std::string out;
    for (const LeagueSnapshot& s : boards) {
        // Shows the first player's score alone, which is enough as snapshot makes one player.
        // Every entry ends in a space, so the expected strings do too.
        out += ftnAddressText(s.board) + "#" + std::to_string(s.sequence) + "=" +
               std::to_string(s.players[0].score) + " ";
    }
    return out;
}

TEST(LeagueMerge, KeepsEachMembersHighestSequenceWhateverTheOrder) {
    std::vector<LeagueMember> members = roster({"21:1/100", "21:1/200", "21:1/300"});
    struct Case {
        const char* name;
        std::vector<LeagueSnapshot> arrivals;
        const char* kept;
    };
    // The sequence decides, never the score: sequence 5 with 5 points stays although 3 and 4 bring
    // 900 and 800. A board outside the roster is not kept, and the boards kept stand in address
    // order, not in order of arrival.
    const Case cases[] = {
        {"in order", {snapshot("21:1/100", 1, 10), snapshot("21:1/100", 2, 20)}, "21:1/100#2=20 "},
        {"out of order", {snapshot("21:1/100", 2, 20), snapshot("21:1/100", 1, 10)}, "21:1/100#2=20 "},
        {"a duplicate", {snapshot("21:1/100", 2, 20), snapshot("21:1/100", 2, 20)}, "21:1/100#2=20 "},
        {"an old file replayed after a lower score",
         {snapshot("21:1/100", 5, 5), snapshot("21:1/100", 3, 900), snapshot("21:1/100", 4, 800)},
         "21:1/100#5=5 "},
        {"a stranger", {snapshot("21:1/999", 7, 70), snapshot("21:1/200", 1, 11)}, "21:1/200#1=11 "},
        {"several boards",
         {snapshot("21:1/300", 1, 3), snapshot("21:1/100", 1, 1), snapshot("21:1/200", 9, 2)},
         "21:1/100#1=1 21:1/200#9=2 21:1/300#1=3 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(summary(merged(c.arrivals, members)), c.kept) << c.name;
        // The same arrivals backwards must give the same result, as files may be received in any
        // order.
        std::vector<LeagueSnapshot> reversed(c.arrivals.rbegin(), c.arrivals.rend());
        EXPECT_EQ(summary(merged(reversed, members)), c.kept) << c.name << ", reversed";
    }
}

TEST(LeagueMerge, SettlesOneSequenceWithTwoTextsAlikeEverywhere) {
    std::vector<LeagueMember> members = roster({"21:1/100"});
    // Two different texts under one sequence. Which of them wins is left open; the test asks only
    // that both orders of arrival agree, so that boards which received them differently show the
    // same table.
    LeagueSnapshot a = snapshot("21:1/100", 4, 10), b = snapshot("21:1/100", 4, 20);
    EXPECT_EQ(summary(merged({a, b}, members)), summary(merged({b, a}, members)));
}

TEST(LeagueMerge, DropsRemovedMembers) {
    std::vector<LeagueSnapshot> boards = merged({snapshot("21:1/100", 1, 1), snapshot("21:1/200", 1, 2)},
                                                roster({"21:1/100", "21:1/200"}));
    std::vector<LeagueMember> after = roster({"21:1/200"});
    leagueDropRemoved(boards, after);
    EXPECT_EQ(summary(boards), "21:1/200#1=2 ");
    // Sequence 2 is newer than the 1 dropped before, yet it is refused because its board has left
    // the roster. Otherwise a late file would bring the board back.
    EXPECT_FALSE(leagueMergeSnapshot(boards, after, snapshot("21:1/100", 2, 5)));
    EXPECT_EQ(summary(boards), "21:1/200#1=2 ");
}

TEST(LeagueMerge, TablesEveryBoardsPlayersBestFirst) {
    std::vector<LeagueMember> members = roster({"21:1/100", "21:1/200", "21:1/300"});
    std::vector<LeagueSnapshot> boards = merged(
        {snapshot("21:1/200", 1, 50, "B"), snapshot("21:1/100", 1, 50, "A"), snapshot("21:1/300", 1, 90, "C")},
        members);
    // The limit of 2 applies after sorting, so C with 90 leads and one of the two players with 50
    // falls out. A stays although B arrived first.
    std::vector<LeagueRow> rows = leagueTable(boards, members, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "C");
    EXPECT_EQ(rows[1].name, "A");
    // The roster's name, given by the hub's sysop, not the one-word name a
    // board's own drop file or control file gives it.
    EXPECT_EQ(rows[1].boardName, "21:1/100");
    members[0].boardName = "The Orion Clay Range";
    EXPECT_EQ(leagueTable(boards, members, 2)[1].boardName, "The Orion Clay Range");
    // An empty name in the roster falls back to the name in the board's own snapshot.
    members[0].boardName.clear();
    EXPECT_EQ(leagueTable(boards, members, 2)[1].boardName, "Board 21:1/100");
    // Without a roster the rows are still there, under the boards' own names: leagueTable uses the
    // members for naming, and taking boards out is the work of leagueDropRemoved.
    EXPECT_EQ(leagueTable(boards, {}, 2)[1].boardName, "Board 21:1/100");
}

TEST(LeagueFileNames, TakesOnlyTheLeaguesOwnNames) {
    // The name is in lower case, with the kind as one letter and the address parts joined by
    // underscores, which avoids the colon and slash that a file name cannot carry everywhere.
    std::string made = leagueFileName("ORION", leagueKindSnapshot, address("21:1/100.2"), 17);
    EXPECT_EQ(made, "orion_s_21_1_100_2_17.clv");
    struct Case {
        std::string name;
        bool ours;
    };
    // Case does not matter, but all the parts must be there: a name without the point number or
    // with an empty sequence is refused, and so is one with a path in place of the sequence or
    // anything behind the extension.
    const Case cases[] = {
        {made, true},
        {"ORION_L_21_1_100_0_5.CLV", true},
        {"orion_s_21_1_100_17.clv", false},
        {"orion_x_21_1_100_0_17.clv", false},
        {"orion_s_21_1_100_0_17.clv.1", false},
        {"orionx_s_21_1_100_0_17.clv", false},
        {"lyra_s_21_1_100_0_17.clv", false},
        {"orion_s_21_1_100_0_../17.clv", false},
        {"orion_s_21_1_100_0_.clv", false},
    };
    for (const Case& c : cases) {
        LeagueKind kind;
        EXPECT_EQ(leagueFileNameMatches("ORION", c.name, kind), c.ours) << c.name;
    }
}
