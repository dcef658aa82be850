// The test double of the league's files and signatures: files by exact path
// in memory, busy files the test puts there, a disk that fills when told,
// and key pairs drawn from a fixed sequence of seeds (the signatures are
// real Ed25519, so a changed byte fails as it would on a board).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

struct FakeLeague {
    std::map<std::string, std::string> files;   // by exact path
    std::set<std::string> folders;
    std::map<std::string, int64_t> busyAges;    // busy files present: path -> age in seconds
    std::map<std::string, int64_t> stamps;      // folder -> modification moment
    int64_t stampClock = 0;
    // Writes fail as on a full disk once this many more bytes have been
    // written (-1: never).
    int64_t diskRoom = -1;
    std::string workingFolder = "/door";
    std::set<std::string> privateFiles;         // created 0600
    int keySeeds = 0;
    int listings = 0;                           // leagueFolderList calls
    int links = 0;                              // leagueFileLinkOrCopy calls
};

extern FakeLeague fakeLeague;

void fakeLeagueReset();
