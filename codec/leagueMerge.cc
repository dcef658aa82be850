/*
 * Keeps one snapshot per board in a vector sorted by address, and builds the ranking table from
 * it. A merge checks the roster first, then finds the board's place by binary search, so boards
 * must already be in address order when it starts. Dropping boards keeps that order, and the table
 * only reads it.
 */
#include "codec/leagueMerge.h"

#include <algorithm>

// The result points into roster, so it is good only until that vector changes.
const LeagueMember* leagueMemberOf(const std::vector<LeagueMember>& roster, const FtnAddress& address) {
    for (const LeagueMember& m : roster) {
        if (m.address == address) return &m;
    }
    return nullptr;
}

static bool onRoster(const std::vector<LeagueMember>& roster, const FtnAddress& address) {
    return leagueMemberOf(roster, address) != nullptr;
}

// The packet's other fields keep their defaults, so two texts can differ only through the
// snapshots.
static std::string snapshotText(const LeagueSnapshot& s) {
    LeaguePacket p;
    p.boards.push_back(s);
    return leaguePacketText(p);
}

bool leagueMergeSnapshot(std::vector<LeagueSnapshot>& boards, const std::vector<LeagueMember>& roster,
                         const LeagueSnapshot& snapshot) {
    if (!onRoster(roster, snapshot.board)) return false;
    auto at = std::lower_bound(boards.begin(), boards.end(), snapshot.board,
                               [](const LeagueSnapshot& s, const FtnAddress& a) { return s.board < a; });
    if (at == boards.end() || !(at->board == snapshot.board)) {
        boards.insert(at, snapshot);
        return true;
    }
    if (snapshot.sequence < at->sequence) return false;
    if (snapshot.sequence == at->sequence) {
        // The greater text wins whichever came first; equal text is a duplicate.
        if (snapshotText(snapshot) <= snapshotText(*at)) return false;
    }
    *at = snapshot;
    return true;
}

void leagueDropRemoved(std::vector<LeagueSnapshot>& boards, const std::vector<LeagueMember>& roster) {
    boards.erase(std::remove_if(boards.begin(), boards.end(),
                                [&](const LeagueSnapshot& s) { return !onRoster(roster, s.board); }),
                 boards.end());
}

std::vector<LeagueRow> leagueTable(const std::vector<LeagueSnapshot>& boards, const std::vector<LeagueMember>& roster,
                                   size_t top) {
    std::vector<LeagueRow> rows;
    for (const LeagueSnapshot& s : boards) {
        const LeagueMember* member = leagueMemberOf(roster, s.board);
        const std::string& boardName = member != nullptr && !member->boardName.empty() ? member->boardName : s.boardName;
        for (const LeaguePlayer& p : s.players) rows.push_back({p.score, p.name, p.title, boardName, s.board});
    }
    // Players of one board with equal scores compare as equal, so the sort must be stable to keep
    // their order.
    std::stable_sort(rows.begin(), rows.end(), [](const LeagueRow& a, const LeagueRow& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.board < b.board;
    });
    if (rows.size() > top) rows.resize(top);
    return rows;
}
