/*
 * Gives the game its three ways into the league: send after a save, receive at a start, and read
 * the table. Each builds the configuration anew and opens a session, which holds the league's lock
 * until it is closed. The two that change the store save it before closing; faults go to the log
 * or an empty result, never to the caller as an error.
 */
#include "league/leagueGame.h"

#include "door/log/doorLog.h"
#include "league/leagueConfig.h"
#include "league/leagueReceive.h"
#include "league/leagueSend.h"
#include "league/leagueStore.h"
#include "platform/leagueFiles.h"

// The league's configuration when it can run; logs why not otherwise.
static bool leagueRunnable(LeagueConfig& config) {
    config = leagueConfigFromDoor();
    // An empty problem means no league is named, which is not worth a log line.
    if (!config.on && !config.problem.empty()) doorLogEvent("league off: " + config.problem);
    return config.on;
}

void leagueAfterSave(const std::vector<LeaguePlayer>& players) {
    LeagueConfig config;
    if (!leagueRunnable(config)) return;
    LeagueSession session;
    std::string problem;
    if (leagueSessionOpen(config, session, problem) != 0) {
        doorLogEvent("league: nothing sent: " + problem);
        return;
    }
    leagueAttachPending(session);
    if (!leagueSendSnapshot(session, players, problem)) doorLogEvent("league: " + problem);
    // Saved even when the send failed: the sequence may be used up and the pending list changed.
    int error = leagueSessionSave(session);
    if (error != 0) doorLogEvent("league: " + std::string(leagueStoreName) + " not saved: " + doorLogFileError(error));
    leagueSessionClose(session);
}

void leagueLookAtStart() {
    LeagueConfig config;
    if (!leagueRunnable(config)) return;
    // Equal stamps end the look before the key is read or the lock taken.
    if (leagueFolderStamp(config.inbound) == leagueStoredInboundStamp(config)) return;
    LeagueSession session;
    std::string problem;
    if (leagueSessionOpen(config, session, problem) != 0) {
        doorLogEvent("league: nothing received: " + problem);
        return;
    }
    leagueReceive(session);
    int error = leagueSessionSave(session);
    if (error != 0) doorLogEvent("league: " + std::string(leagueStoreName) + " not saved: " + doorLogFileError(error));
    leagueSessionClose(session);
}

std::vector<LeagueRow> leagueTopRows(size_t top, std::string& leagueName) {
    LeagueConfig config = leagueConfigFromDoor();
    leagueName.clear();
    if (!config.on) return {};
    LeagueSession session;
    std::string problem;
    if (leagueSessionOpen(config, session, problem) != 0) return {};
    // The store is already in memory, so the lock need not be held while the table is built.
    leagueSessionClose(session);
    leagueName = config.tag;
    return leagueTable(session.store.boards, session.store.roster, top);
}
