// The league at scale: a hub of 10, 100 and 1,000 member boards of 50
// players each, on the real platform in a scratch folder. For each size, in
// a process of its own: the hub's receive of one snapshot from every member
// (each file read, checked against the roster's key, merged, moved aside,
// and the merged league signed and attached for every member) and a
// member's take of that league file (read, checked against the hub's key,
// merged); the time of each, the peak memory the receive added, the league
// file's size, and how each grows per board.
//
//   bench_league [BOARDS...]     (10 100 1000 by default)
//
// Exits with 1 when the receive at the largest size takes a second or more
// or adds 16 MiB or more.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/leagueMerge.h"
#include "door/state/doorState.h"
#include "league/leagueKey.h"
#include "league/leagueReceive.h"
#include "league/leagueStore.h"
#include "platform/leagueFiles.h"
#include "platform/signature.h"

namespace {

struct Figures {
    int boards;
    double receiveMs;
    double takeMs;
    double peakMiB;
    long leagueBytes;
    int taken;
};

long maxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

FtnAddress memberAddress(int i) { return FtnAddress{21, static_cast<uint16_t>(1 + i / 1000), static_cast<uint16_t>(100 + i % 1000), 0}; }

// One hub and its members in a scratch folder; the figures of one size.
Figures measure(int boards, const std::string& root) {
    Figures f{boards, 0, 0, 0, 0, 0};
    std::string door = root + "/door", inbound = root + "/in";
    mkdir(root.c_str(), 0755);
    mkdir(door.c_str(), 0755);
    mkdir(inbound.c_str(), 0755);
    if (chdir(door.c_str()) != 0) return f;
    doorState.leagueName = "BENCH";
    doorState.leagueAddress = "21:1/1";
    doorState.leagueHub = "SELF";
    doorState.leagueOutbound = root + "/out";
    doorState.leagueInbound = inbound;
    doorState.leagueKeyFile = root + "/hub.key";
    doorState.bbsName = "HUB";
    LeaguePublicKey hubKey;
    leagueKeyCreate(doorState.leagueKeyFile, hubKey);
    LeagueConfig config = leagueConfigFromDoor();

    // The roster, and one snapshot of 50 players from each member.
    LeagueSession session;
    std::string problem;
    if (leagueSessionOpen(config, session, problem) != 0) {
        std::fprintf(stderr, "bench_league: %s\n", problem.c_str());
        return f;
    }
    for (int i = 0; i < boards; ++i) {
        LeagueMember m;
        m.address = memberAddress(i);
        SignatureSecretKey secret;
        signatureMakeKeyPair(m.key, secret);
        m.boardName = "BOARD " + std::to_string(i);
        session.store.roster.push_back(m);
        LeaguePacket p;
        p.league = "BENCH";
        p.from = m.address;
        p.sequence = 7;
        p.time = "2027-01-04 03:00:00";
        LeagueSnapshot s{m.address, 7, p.time, m.boardName, {}};
        for (int k = 0; k < 50; ++k) {
            s.players.push_back({(i * 50 + k) * 37 % 200000, "PLAYER " + std::to_string(k) + " OF " + std::to_string(i),
                                 "Sharpshooter"});
        }
        p.boards.push_back(s);
        leagueFileWrite(inbound + "/" + leagueFileName("BENCH", leagueKindSnapshot, m.address, 7),
                        leagueSignedText(p, secret));
    }
    leagueSessionSave(session);
    leagueSessionClose(session);

    // The hub's receive, as /LEAGUE RECEIVE does it.
    long before = maxRssKiB();
    auto start = std::chrono::steady_clock::now();
    if (leagueSessionOpen(config, session, problem) != 0) return f;
    LeagueReceived got = leagueReceive(session);
    leagueSessionSave(session);
    leagueSessionClose(session);
    f.receiveMs = msSince(start);
    f.peakMiB = static_cast<double>(maxRssKiB() - before) / 1024.0;
    f.taken = got.taken;

    // A member's take of the league file the hub attached for it.
    std::string name = leagueFileName("BENCH", leagueKindLeague, memberAddress(0), session.store.ownSequence);
    std::string text;
    leagueFileRead(leagueSpoolPath() + "/" + name, text, leagueFileMaxBytes);
    f.leagueBytes = static_cast<long>(text.size());
    start = std::chrono::steady_clock::now();
    LeagueParsed parsed = leaguePacketParse(text);
    bool good = parsed.fault == leagueFaultNone &&
                signatureVerify(text.data(), parsed.signedBytes, parsed.signature, hubKey);
    std::vector<LeagueSnapshot> kept;
    if (good) {
        for (const LeagueSnapshot& s : parsed.packet.boards) leagueMergeSnapshot(kept, parsed.packet.members, s);
    }
    f.takeMs = msSince(start);
    if (!good || kept.size() != static_cast<size_t>(boards)) f.taken = -1;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10, 100, 1000};
    char scratch[] = "/tmp/clayv-bench-league-XXXXXX";
    if (mkdtemp(scratch) == nullptr) return 2;
    std::printf("League: a hub's receive of one snapshot from each member (50 players each)\n\n");
    std::printf("%8s %14s %14s %16s %14s %16s\n", "boards", "receive ms", "peak +MiB", "league bytes", "take ms",
                "receive us/board");
    std::vector<Figures> all;
    for (int boards : sizes) {
        int pipes[2];
        if (pipe(pipes) != 0) return 2;
        pid_t pid = fork();
        if (pid == 0) {
            close(pipes[0]);
            Figures f = measure(boards, std::string(scratch) + "/" + std::to_string(boards));
            if (write(pipes[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(1);
            _exit(0);
        }
        close(pipes[1]);
        Figures f{};
        bool got = read(pipes[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        close(pipes[0]);
        waitpid(pid, nullptr, 0);
        if (!got || f.taken != boards) {
            std::printf("%8d   failed: %d of the snapshots taken\n", boards, got ? f.taken : 0);
            return 1;
        }
        all.push_back(f);
        std::printf("%8d %14.1f %14.1f %16ld %14.1f %16.1f\n", f.boards, f.receiveMs, f.peakMiB, f.leagueBytes,
                    f.takeMs, f.receiveMs * 1000.0 / f.boards);
    }
    std::string command = std::string("rm -rf ") + scratch;
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "bench_league: %s left behind\n", scratch);
    const Figures& last = all.back();
    bool met = last.receiveMs < 1000.0 && last.peakMiB < 16.0;
    std::printf("\nAt %d boards: receive %.0f ms (aim under 1000), peak +%.1f MiB (aim under 16): %s\n", last.boards,
                last.receiveMs, last.peakMiB, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
