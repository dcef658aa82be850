#include "codec/dropFile.h"

#include <algorithm>
#include <cmath>

#include "codec/dosText.h"
#include "codec/dropNumbers.h"
#include "codec/outsideText.h"
#include "codec/textUtil.h"

static std::string cut(const std::string& text, size_t width) {
    return text.size() <= width ? text : text.substr(0, width);
}

// The first count lines of a text drop file, each cleaned as outside text:
// no control byte, UTF-8 as the PC character it shows. lines[n] is line n;
// the lines the file lacks are empty.
static std::vector<std::string> textLines(const std::string& bytes, int count) {
    DosTextReader reader;
    dosTextOpen(reader, bytes);
    std::vector<std::string> lines(static_cast<size_t>(count) + 1);
    for (int n = 1; n <= count; ++n) lines[n] = outsideTextClean(dosTextReadLine(reader));
    return lines;
}

// Everything before the first blank is the first name, everything after it
// the last name, further blanks included; each cut to a name's width.
static void splitName(const std::string& line, std::string& first, std::string& last) {
    size_t blank = line.find(' ');
    first = cut(line.substr(0, blank), dropNameWidth);
    last = blank == std::string::npos ? "" : cut(line.substr(blank + 1), dropNameWidth);
}

// The number a line holds, blanks after it allowed; 0 when it holds none.
static int32_t lineNumber(const std::string& line) { return numberFromText(withoutTrailingBlanks(line)); }

// The player of a drop file that gives a real name and an alias: the alias,
// or the real name when the alias is empty (REALNAMES: the other way round),
// split into the first and the last name and upper-cased.
static void playerName(const std::string& realName, const std::string& alias, const DropOptions& options,
                       DropRecord& r) {
    std::string wanted = withoutOuterBlanks(options.realNames ? realName : alias);
    if (wanted.empty()) wanted = withoutOuterBlanks(options.realNames ? alias : realName);
    splitName(wanted, r.userFirstName, r.userLastName);
    r.userFirstName = upperCase(r.userFirstName);
    r.userLastName = upperCase(r.userLastName);
}

static void nodeLine(const std::vector<std::string>& line, int n, DropRecord& r) {
    DropNodeLine& node = r.nodeLine;
    node.lineNumber = n;
    node.text = line[n];
    node.blank = withoutOuterBlanks(line[n]).empty();
    if (!dropNodeFromText(line[n], node.node)) node.node = 0;
}

// DOOR32.SYS: eleven lines naming the connection and the caller.
//
// WWIV writes the time left on line 9 in seconds, where the other hosts
// write minutes; line 4 names the host ("WWIV 5.9.0").
static bool writtenByWwiv(const std::string& hostLine) {
    size_t start = hostLine.find_first_not_of(' ');
    return start != std::string::npos && upperCase(hostLine.substr(start, 4)) == "WWIV";
}

static void parseDoor32(const std::string& bytes, const DropOptions& options, DropRecord& r) {
    std::vector<std::string> line = textLines(bytes, 11);
    r.door32 = {true, lineNumber(line[1]), lineNumber(line[2]), line[1], line[2], line[4]};
    r.baudRate = static_cast<uint32_t>(lineNumber(line[3]));
    playerName(line[6], line[7], options, r);
    r.accessLevel = static_cast<uint16_t>(lineNumber(line[8]));
    // Whole minutes left: WWIV's seconds are rounded down, so a caller is
    // never given more than the host gave.
    r.timeLimitMinutes = writtenByWwiv(line[4]) ? dropMinutesFromNumber(dropSecondsFromLine(line[9]) / 60)
                                                : dropMinutesFromLine(line[9]);
    int32_t emulation = lineNumber(line[10]);
    // ANSI, AVATAR, RIP and "most" all draw ANSI colour.
    r.graphicsLevel = emulation >= 1 && emulation <= 4 ? 3 : 1;
    nodeLine(line, 11, r);
}

// DOOR.SYS: 52 lines, of which older hosts write only the first 20 or 31.
//
// "COM2:" names port 2, "COM0:" the local console; a line that names no
// port is port 0 as well.
static uint8_t doorSysPort(const std::string& line) {
    std::string text = upperCase(withoutTrailingBlanks(line));
    if (text.rfind("COM", 0) != 0) return 0;
    std::string digits = text.substr(3);
    if (!digits.empty() && digits.back() == ':') digits.pop_back();
    return static_cast<uint8_t>(numberFromText(digits) & 0xFF);
}

// Synchronet writes the caller's chat handle on the alias line: the first
// word of the user name, cut to 8 characters ("Calamity" for "Calamity
// Jane"). An alias that is only the start of line 10's name is such a cut
// form, and the whole name is the player, as the host's DOOR32.SYS names
// the same caller.
static bool chatHandle(const std::string& alias, const std::string& name) {
    std::string shortName = upperCase(withoutTrailingBlanks(alias));
    std::string fullName = upperCase(withoutTrailingBlanks(name));
    return !shortName.empty() && shortName.size() < fullName.size() && fullName.rfind(shortName, 0) == 0;
}

static void parseDoorSys(const std::string& bytes, const DropOptions& options, DropRecord& r) {
    std::vector<std::string> line = textLines(bytes, 36);
    uint8_t port = doorSysPort(line[1]);
    uint32_t rate = static_cast<uint32_t>(lineNumber(line[2]));
    r.comPort = port;
    r.baudRate = rate;
    r.localMode = port == 0 || rate == 0;
    nodeLine(line, 4, r);
    playerName(line[10], chatHandle(line[36], line[10]) ? "" : line[36], options, r);
    r.accessLevel = static_cast<uint16_t>(lineNumber(line[15]));
    r.timeLimitMinutes = dropMinutesFromLine(line[19]);
    // "GR" is ANSI colour; "NG" and "7E" (seven-bit) are plain text.
    r.graphicsLevel = upperCase(withoutTrailingBlanks(line[20])) == "GR" ? 3 : 1;
}

// DORINFOn.DEF (RBBS, QuickBBS and the hosts that write it).
//
// The connect rate of line 5 (upper-cased): the text before the blank that
// precedes "BAUD" ("2400 BAUD,N,8,1"); without "BAUD", the number before the
// first comma ("57600", "57600,N,8,1"). Anything else is no rate: 0.
static uint32_t dorinfoRate(const std::string& line) {
    size_t baud = line.find("BAUD");
    if (baud != std::string::npos) {
        std::string speedText = baud < 2 ? "" : line.substr(0, baud - 1);
        return static_cast<uint32_t>(numberFromText(speedText));
    }
    int error = 0;
    int32_t rate = numberFromText(withoutTrailingBlanks(line.substr(0, line.find(','))), error);
    return error == 0 ? static_cast<uint32_t>(rate) : 0;
}

static void parseDorinfo(const std::string& bytes, const DropOptions& options, DropRecord& r) {
    DosTextReader reader;
    dosTextOpen(reader, bytes);
    for (int line = 1; line <= 3; ++line) dosTextReadLine(reader);
    std::string port = dosTextReadLine(reader);
    // The fourth character is the port digit; a line too short to have one
    // gives port 0 and so local mode.
    uint8_t comPort = port.size() >= 4 ? static_cast<uint8_t>(numberFromText(port.substr(3, 1)) & 0xFF) : 0;
    uint32_t rate = dorinfoRate(upperCase(dosTextReadLine(reader)));
    r.comPort = comPort;
    r.baudRate = rate;
    r.localMode = comPort == 0 || rate == 0;

    dosTextReadLine(reader);
    std::string first = outsideTextClean(dosTextReadLine(reader));
    std::string last = outsideTextClean(dosTextReadLine(reader));
    // A host that writes the whole name on line 7 and leaves line 8 empty
    // (WWIV) names the same player as a host that splits it.
    if (last.empty() && first.find(' ') != std::string::npos) {
        splitName(first, r.userFirstName, r.userLastName);
    } else {
        r.userFirstName = cut(first, dropNameWidth);
        r.userLastName = cut(last, dropNameWidth);
    }
    dosTextReadLine(reader);
    int16_t graphics = static_cast<int16_t>(lineNumber(dosTextReadLine(reader)) + 1);
    r.graphicsLevel = static_cast<int16_t>(options.color1 ? graphics + 1 : graphics);
    r.accessLevel = static_cast<uint16_t>(lineNumber(dosTextReadLine(reader)));
    r.timeLimitMinutes = dropMinutesFromLine(dosTextReadLine(reader));
    r.userFirstName = upperCase(r.userFirstName);
    r.userLastName = upperCase(r.userLastName);
}

// PCBOARD.SYS is one binary record; both layouts read only its first 128
// bytes, and every field offset below lies inside them.
static const size_t pcboardRecordSize = 128;

static uint8_t byteAt(const std::string& record, size_t offset) { return static_cast<uint8_t>(record[offset]); }

// A single-precision number in Microsoft Binary Format: bytes 0, 1 and the
// low 7 bits of byte 2 are the mantissa (byte 0 lowest), bit 7 of byte 2 the
// sign, byte 3 the exponent, biased by 129; exponent 0 is the number 0.
static double mbfSingle(const std::string& record, size_t offset) {
    uint8_t exponent = byteAt(record, offset + 3);
    if (exponent == 0) return 0.0;
    uint8_t high = byteAt(record, offset + 2);
    uint32_t mantissa = byteAt(record, offset) | (byteAt(record, offset + 1) << 8) | ((high & 0x7Fu) << 16);
    double value = std::ldexp(1.0 + mantissa / 8388608.0, exponent - 129);
    return (high & 0x80) ? -value : value;
}

// The allowance at 76 less the time used between the clock values at 72 and
// 80, in minutes rounded half away from zero and held in 0 to 255: a caller
// already past the allowance has no minutes left. The arithmetic stays in
// floating point so that no value of the record can overflow it.
static int16_t pcboard12Minutes(const std::string& record) {
    double firstClock = std::trunc(mbfSingle(record, 72));
    double allowed = std::trunc(mbfSingle(record, 76));
    double secondClock = std::trunc(mbfSingle(record, 80));
    double minutes = std::round((allowed - (secondClock - firstClock)) / 60.0);
    return static_cast<int16_t>(std::clamp(minutes, 0.0, 255.0));
}

static void parsePcboard12(const std::string& record, DropRecord& r) {
    // The first blank or NUL closes the first name; the rest of the field,
    // without its blanks and NULs, is the last name.
    std::string first;
    std::string last;
    bool firstOpen = true;
    for (size_t i = 14; i < 14 + 25; ++i) {
        char ch = record[i];
        if (ch == ' ' || ch == '\0') {
            firstOpen = false;
        } else {
            (firstOpen ? first : last) += ch;
        }
    }
    uint32_t rate = 300;
    bool local = false;
    switch (record[10]) {
    case '1': rate = 1200; break;
    case '2': rate = 2400; break;
    case '4': rate = 4800; break;
    case '9': rate = 9600; break;
    case 'L': local = true; break;
    default: break;
    }
    r.baudRate = rate;
    r.localMode = local;
    r.accessLevel = 0;
    r.graphicsLevel = record[57] == '0' ? 1 : 3;
    r.timeLimitMinutes = pcboard12Minutes(record);
    r.userFirstName = upperCase(outsideTextClean(first, dropNameWidth));
    r.userLastName = upperCase(outsideTextClean(last, dropNameWidth));
}

static bool isPadding(char ch) { return ch == ' ' || ch == '\0'; }

// Blanks and NULs off both ends, but never shorter than one character.
static std::string withoutPadding(std::string name) {
    while (name.size() > 1 && isPadding(name.front())) name.erase(0, 1);
    while (name.size() > 1 && isPadding(name.back())) name.pop_back();
    return name;
}

static void parsePcboard14(const std::string& record, DropRecord& r) {
    std::string first = record.substr(25, 15);
    std::string full = record.substr(84, 25);
    size_t blank = full.find(' ');
    std::string last = blank == std::string::npos ? full : full.substr(blank + 1);

    std::string portDigit = record.substr(125, 1);
    int32_t port = numberFromText(portDigit);
    int error = 0;
    uint32_t speed = static_cast<uint32_t>(numberFromText(record.substr(18, 5), error));
    // A four-digit speed is followed by a blank, where the five-character
    // conversion stops; the four digits alone are then the speed.
    if (error == 5) speed = static_cast<uint32_t>(numberFromText(record.substr(18, 4), error));
    if (error != 0) {
        speed = 0;
        port = 0;
    }
    r.localLines.push_back("      Port:" + portDigit + " - " + numberText(port));
    r.localLines.push_back("      Baud:" + record.substr(18, 4) + " - " + numberText(static_cast<int32_t>(speed)) +
                           " Err:" + numberText(error));
    if (speed == 120) speed = 1200;
    if (speed == 240) speed = 2400;

    // Only "Y" asks for colour; "N", "7" and any other character give plain text.
    int16_t graphics = record[11] == 'Y' ? 2 : 0;
    uint16_t minutes = static_cast<uint16_t>(byteAt(record, 109) | (byteAt(record, 110) << 8));
    r.localLines.push_back("  Time Left:" + numberText(minutes));

    r.comPort = static_cast<uint8_t>(port & 0xFF);
    r.baudRate = speed;
    r.graphicsLevel = static_cast<int16_t>(graphics + 1);
    r.timeLimitMinutes = dropMinutesFromNumber(minutes);
    r.accessLevel = 50;
    r.localMode = speed == 0 || (port & 0xFF) == 0;
    r.userFirstName = upperCase(outsideTextClean(withoutPadding(first), dropNameWidth));
    r.userLastName = upperCase(outsideTextClean(withoutPadding(last), dropNameWidth));
}

// CHAIN.TXT (WWIV).
//
// The time left is written in seconds with a fractional part ("5400.00");
// only the whole seconds before the point count. Minutes are rounded half
// away from zero.
static int16_t chainMinutes(const std::string& line) {
    int64_t seconds = dropSecondsFromLine(line);
    int64_t minutes = seconds / 60;
    int64_t rest = seconds % 60;
    if (rest >= 30) ++minutes;
    if (rest <= -30) --minutes;
    return dropMinutesFromNumber(minutes);
}

static void parseChain(const std::string& bytes, DropRecord& r) {
    std::vector<std::string> line = textLines(bytes, 23);
    splitName(line[2], r.userFirstName, r.userLastName);
    r.accessLevel = static_cast<uint16_t>(numberFromText(line[11]));
    r.graphicsLevel = line[14] == "0" ? 1 : 3;
    r.ansiLocal = line[14] != "0";
    r.localMode = line[15] == "0";
    r.timeLimitMinutes = chainMinutes(line[16]);
    r.baudRate = static_cast<uint32_t>(numberFromText(line[20]));
    r.comPort = static_cast<uint8_t>(numberFromText(line[21]) & 0xFF);
    r.bbsName = cut(line[22], dropBbsNameWidth);
    std::string sysopFirst;
    std::string sysopLast;
    splitName(line[23], sysopFirst, sysopLast);
    r.sysopFirstName = sysopFirst;
    r.sysopLastName = sysopLast;
}

// CALLINFO.BBS (Wildcat).
//
// The port is written as "COM2", its fourth character the digit; some hosts
// write the number alone ("1"). Any other short line names no port.
static uint8_t callinfoPort(const std::string& line) {
    if (line.size() >= 4) return static_cast<uint8_t>(numberFromText(line.substr(3, 1)) & 0xFF);
    bool numberAlone = !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
    return numberAlone ? static_cast<uint8_t>(numberFromText(line) & 0xFF) : 0;
}

static void parseCallinfo(const std::string& bytes, DropRecord& r) {
    std::vector<std::string> line = textLines(bytes, 31);
    splitName(line[1], r.userFirstName, r.userLastName);
    r.accessLevel = static_cast<uint16_t>(numberFromText(line[4]));
    r.timeLimitMinutes = dropMinutesFromLine(line[5]);
    bool color = upperCase(line[6]) == "COLOR";
    r.graphicsLevel = color ? 3 : 1;
    r.ansiLocal = color;
    r.localMode = upperCase(line[28]) != "REMOTE";
    r.comPort = callinfoPort(line[29]);
    r.baudRate = static_cast<uint32_t>(numberFromText(line[31]));
}

// INFO.BBS (Phoenix).
static void parseInfoBbs(const std::string& bytes, DropRecord& r) {
    std::vector<std::string> line = textLines(bytes, 9);
    splitName(line[1], r.userFirstName, r.userLastName);
    r.baudRate = static_cast<uint32_t>(numberFromText(line[2]));
    r.comPort = static_cast<uint8_t>(numberFromText(line[3]) & 0xFF);
    r.accessLevel = static_cast<uint16_t>(numberFromText(line[4]));
    r.localMode = upperCase(line[5]) == "TRUE";
    r.timeLimitMinutes = dropMinutesFromLine(line[7]);
    // Colour only for "TRUE" exactly as written: "true" gives plain text.
    bool color = line[8] == "TRUE";
    r.graphicsLevel = color ? 3 : 1;
    r.ansiLocal = color;
}

bool dropFileParse(uint8_t bbsType, const std::string& bytes, const DropOptions& options, DropRecord& record,
                   DropFault& fault) {
    record = DropRecord{};
    fault = DropFault{};
    if (bbsType == bbsTypePcboard12 || bbsType == bbsTypePcboard14) {
        if (bytes.size() < pcboardRecordSize) {
            std::string size = numberText(static_cast<int32_t>(bytes.size()));
            fault.reason = "too short, " + size + " bytes of " + numberText(static_cast<int32_t>(pcboardRecordSize));
            fault.shown = "\a\a\aPCBOARD.SYS is too short (" + size + " bytes)\a\a\a";
            return false;
        }
        std::string head = bytes.substr(0, pcboardRecordSize);
        if (bbsType == bbsTypePcboard12) {
            parsePcboard12(head, record);
        } else {
            parsePcboard14(head, record);
        }
        return true;
    }
    switch (bbsType) {
    case bbsTypeWwiv: parseChain(bytes, record); break;
    case bbsTypeDorinfo: parseDorinfo(bytes, options, record); break;
    case bbsTypePhoenix: parseInfoBbs(bytes, record); break;
    case bbsTypeWildcat: parseCallinfo(bytes, record); break;
    case bbsTypeDoor32: parseDoor32(bytes, options, record); break;
    case bbsTypeDoorSys: parseDoorSys(bytes, options, record); break;
    default: break;
    }
    return true;
}
