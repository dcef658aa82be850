// The door runtime's single state record: who the caller and the sysop are,
// how the caller is connected, what the control file asked for, the caller's
// time, and the small pieces of state the output, input and status-line
// operations carry from one call to the next. One instance lives for the
// whole run; every operation of the runtime reads and writes it directly.
#pragma once

#include <cstdint>
#include <string>

#include "codec/controlFile.h"
#include "codec/dropFile.h"

struct DoorStartTime {
    uint16_t hour, minute, second, hundredths;
};

using DoorExitHandler = void (*)();

// The log's record of this run (door/log).
struct DoorLogRun {
    int64_t startMicros;
    bool started;          // the start line is written
    bool written;          // any line of this run is written
    bool lost;             // a line of this run could not be written to the file
    std::string dropFile;
    std::string how;
};

// What the drop file said of the caller's connection, for the message when
// no line reaches the caller ("door32.sys: comm type 2, handle 7"); whether
// it named a handle of its own (a start for a caller whatever its comm type
// says) and whether that handle is a line the door can use. Said by the
// reader; a drop file that says nothing of it leaves the note empty.
struct DoorLineNote {
    std::string said;
    bool namedHandle;
    bool handleUsable;
};

struct DoorState {
    // Caller and connection.
    std::string userFirstName;     // text[30]
    std::string userLastName;      // text[30]
    bool localMode;
    uint8_t comPort;
    uint32_t baudRate;             // whole, 115200 included
    int16_t graphicsLevel;
    bool ansiLocal;
    uint16_t accessLevel;
    int16_t timeLimitMinutes;
    uint16_t nodeNumber;           // 1 to 65535; 0 before a node is known

    // Control-file settings.
    std::string sysopFirstName;    // text[30]
    std::string sysopLastName;     // text[30]
    std::string bbsName;           // text[70]
    std::string controlBbsName;    // the control file's BBSNAME, "" when it names none (the drop file's may differ)
    uint8_t bbsType;               // a BbsType
    bool realNames;                // REALNAMES: the real name, not the alias
    bool telnetOn;                 // TELNET: telnet handling on a socket line
    bool logStandardError;         // LOGSTDERR: the log's lines on standard error too
    int32_t stallSeconds;          // STALL: how long a caller may take no output (0 off)
    bool quietMode;
    bool colorMonitor;
    bool statusLineOn;
    uint8_t textForeground, textBackground;
    uint8_t statusForeground, statusBackground;
    bool filterAllow;
    bool color1;
    bool lines43, exitTo25;
    uint8_t foregroundRemap[16];
    uint8_t backgroundRemap[8];
    // IDLEWARN and IDLEEND: minutes a wait for the caller goes without a key
    // before the warning (0: none) and before the caller is put out.
    int16_t idleWarnMinutes = 3;
    int16_t idleEndMinutes = 5;
    uint8_t rankingsReset;         // RESET: a ResetPeriod
    uint8_t hallOfFameShown;       // HALLOFFAME: a HallOfFameShown
    // The league's words as written, case kept (all empty: no league); the
    // league room checks them: LEAGUE, LEAGUEADDRESS, LEAGUEHUB,
    // LEAGUEOUTBOUND, LEAGUEINBOUND, LEAGUEKEY, LEAGUEHUBKEY.
    std::string leagueName, leagueAddress, leagueHub, leagueOutbound, leagueInbound, leagueKeyFile, leagueHubKey;

    // Runtime state.
    int16_t screenRows;
    std::string programName;       // text[60]
    DoorStartTime startTime;       // the time of day at the start: shown and logged only
    int64_t startMicros;           // the start on the monotonic clock: every limit counts from it
    int16_t timeCredit;
    uint8_t timeLimitMargin;
    bool timeCheckOn;
    bool ansiColors;
    int16_t normalForeground, normalBackground;
    int16_t localForeground, localBackground;
    bool morePromptOn;
    int16_t linesSinceMore;
    bool fossilActive;
    bool statusRedraw;
    bool filterToggle, filterShown;
    bool remoteKeySeen;
    uint8_t pushedBackKey;         // 0 = none
    std::string stackedInput;      // text[255]
    bool stackingAllowed;
    DoorExitHandler previousExitHandler;
    // For the sysop's watchers: what the door is doing and since when
    // ("HH:MM:SS"), and how many sysop's screens are open.
    std::string activity;
    std::string activitySince;
    int16_t sysopScreens;
    bool watchScreenAsked;   // a watcher's Alt-C, Alt-H or Alt-I passed since a screen last opened or closed
    bool watchEndingGiven;   // the watchers have been told how the node ends
    // The log's run (door/log/doorLog.cc) and the drop file's note of the
    // caller's line (door/startup/doorCallerLine.cc).
    DoorLogRun log;
    DoorLineNote lineNote;
};

extern DoorState doorState;

// Widths of the text fields.
constexpr size_t doorNameWidth = dropNameWidth;
constexpr size_t doorBbsNameWidth = dropBbsNameWidth;
constexpr size_t doorProgramNameWidth = 60;
constexpr size_t doorTextWidth = 255;

// The value cut to its first width characters, as text fields are stored.
std::string doorCut(const std::string& value, size_t width);

// Hours, minutes and seconds since the door started.
struct ElapsedTime {
    int16_t hours, minutes, seconds;
};
// The time since start-up by the time of day (doorState.startTime) at
// hour:minute:second, past midnight too.
ElapsedTime timeSinceStart(int hour, int minute, int second);
