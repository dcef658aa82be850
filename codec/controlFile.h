// The control file (CLAYV.CTL), read from its bytes into the settings it
// gives. Reading acts on nothing: the door applies the settings, and a
// fault (an invalid value) is the door's to show and end the start on.
#pragma once

#include <cstdint>
#include <string>

#include "codec/dropFile.h"

// How often the first game of a new period moves the rankings into the hall
// of fame (RESET).
enum ResetPeriod : uint8_t { resetOff = 0, resetWeekly = 1, resetMonthly = 2 };
// Where the game shows the hall of fame (HALLOFFAME): nowhere, after the
// rankings screen, or as a line of the intro.
enum HallOfFameShown : uint8_t { hallOfFameOff = 0, hallOfFameAfterRankings = 1, hallOfFameInIntro = 2 };

// Every setting of the control file, each at its default until a line sets
// it.
struct ControlSettings {
    bool quietMode = false;                 // QUIET
    bool colorMonitor = true;               // COLOR, MONO
    uint8_t comPort = 1;                    // COMPORT, FORCECOM
    std::string sysopFirstName = "ORVEL";   // SYSOPFIRST
    std::string sysopLastName = "VARNE";    // SYSOPLAST
    std::string bbsName = "The Not-Yet-Named bbs";  // BBSNAME
    uint8_t bbsType = bbsTypeNone;          // BBSTYPE: a BbsType
    bool realNames = false;                 // REALNAMES
    bool telnetOn = true;                   // TELNET
    bool logStandardError = false;          // LOGSTDERR
    int32_t stallSeconds = 60;              // STALL
    uint8_t textForeground = 7;             // FOREGROUND
    uint8_t textBackground = 0;             // BACKGROUND
    uint8_t statusForeground = 0;           // STARFORE
    uint8_t statusBackground = 7;           // STATBACK
    bool statusLineOn = true;               // STATUS
    bool filterAllow = false;               // FILTERALLOW
    bool color1 = false;                    // COLOR1
    bool lines43 = false;                   // 43LINE
    bool exitTo25 = false;                  // 25EXIT
    int16_t idleWarnMinutes = 3;            // IDLEWARN
    int16_t idleEndMinutes = 5;             // IDLEEND
    uint8_t foregroundRemap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // REMAPFORE
    uint8_t backgroundRemap[8] = {0, 1, 2, 3, 4, 5, 6, 7};                                 // REMAPBACK
    uint8_t rankingsReset = resetOff;       // RESET: a ResetPeriod
    uint8_t hallOfFameShown = hallOfFameOff;  // HALLOFFAME: a HallOfFameShown
    // The league's words, the rest of each line with its case (a path, an
    // address, a key); all empty: no league.
    std::string leagueName;                 // LEAGUE
    std::string leagueAddress;              // LEAGUEADDRESS
    std::string leagueHub;                  // LEAGUEHUB
    std::string leagueOutbound;             // LEAGUEOUTBOUND
    std::string leagueInbound;              // LEAGUEINBOUND
    std::string leagueKeyFile;              // LEAGUEKEY
    std::string leagueHubKey;               // LEAGUEHUBKEY
};

// A line whose value its keyword does not take.
struct ControlFault {
    int line = 0;          // its number, from 1
    std::string text;      // the line as read
};

// The settings the bytes give, from the defaults on. Lines are cut at 255
// characters; a line that is empty, blank or a comment (";" first or second)
// and one whose first word is no keyword are passed over. False at the first
// line whose value is invalid, with fault filled and settings as the lines
// before it left them.
bool controlFileParse(const std::string& bytes, ControlSettings& settings, ControlFault& fault);
// Word n (1 to 3) of a line, upper-cased; empty when the line has fewer.
std::string controlFileWord(const std::string& line, int n);
