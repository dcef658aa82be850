// The drop files a host writes for the door, read from their bytes into one
// record. Reading acts on nothing: the door applies the record (the caller's
// fields, the DOOR32.SYS line, the node) and decides what a fault ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Which drop file is read (the control file's BBSTYPE).
enum BbsType : uint8_t {
    bbsTypeNone = 1,
    bbsTypePcboard12 = 4,
    bbsTypeWwiv = 5,        // CHAIN.TXT
    bbsTypeDorinfo = 7,     // DORINFOn.DEF: RBBS and QuickBBS
    bbsTypePhoenix = 8,     // INFO.BBS
    bbsTypeWildcat = 9,     // CALLINFO.BBS
    bbsTypePcboard14 = 10,
    bbsTypeDoor32 = 11,     // DOOR32.SYS
    bbsTypeDoorSys = 12,    // DOOR.SYS
};

// The widths the caller's and the BBS's names are cut to.
constexpr size_t dropNameWidth = 30;
constexpr size_t dropBbsNameWidth = 70;

// What the control file says that changes how a drop file reads.
struct DropOptions {
    bool realNames = false;  // REALNAMES: the real name before the alias
    bool color1 = false;     // COLOR1: DORINFO's graphics one level up
};

// A drop file's node line (DOOR32.SYS line 11, DOOR.SYS line 4).
struct DropNodeLine {
    int lineNumber = 0;    // 0: the file has no node line
    std::string text;      // the line as read
    uint16_t node = 0;     // the node it names, 1 to 65535; 0 when none
    bool blank = false;    // empty or only blanks
};

// DOOR32.SYS names the connection: its comm type (0 local, 1 serial,
// 2 telnet) and the descriptor the host handed over.
struct DropDoor32Line {
    bool given = false;
    int32_t commType = 0;
    int32_t handle = 0;
    std::string commText;    // lines 1 and 2 as read, for the sysop's message
    std::string handleText;
    std::string software;    // line 4: the host's software
};

// The caller as a drop file gives it. The names are always given (cleaned
// and cut to their width); each other field only when the file gives it,
// and the door keeps what it had for the others.
struct DropRecord {
    std::string userFirstName;
    std::string userLastName;
    std::optional<uint8_t> comPort;
    std::optional<uint32_t> baudRate;
    std::optional<bool> localMode;
    std::optional<int16_t> graphicsLevel;
    std::optional<bool> ansiLocal;
    std::optional<uint16_t> accessLevel;
    std::optional<int16_t> timeLimitMinutes;
    std::optional<std::string> bbsName;
    std::optional<std::string> sysopFirstName;
    std::optional<std::string> sysopLastName;
    DropNodeLine nodeLine;
    DropDoor32Line door32;
    // What the reader shows the sysop of the figures it read (PCBoard 14's
    // port, speed and minutes).
    std::vector<std::string> localLines;
};

// A file the door cannot take: too short to hold its record.
struct DropFault {
    int line = 0;          // the line at fault; 0 for the file as a whole
    std::string reason;    // for the log, after the file's name
    std::string shown;     // for the local screen
};

// Reads the bytes of a drop file of the given type into record. False, with
// fault filled, for a file that holds no record at all (a PCBOARD.SYS too
// short); every other file gives a record, a field it lacks as 0 or empty.
bool dropFileParse(uint8_t bbsType, const std::string& bytes, const DropOptions& options, DropRecord& record,
                   DropFault& fault);
