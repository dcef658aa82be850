#include <algorithm>
#include <cmath>
#include <cstdint>

#include "codec/outsideText.h"
#include "codec/screen.h"
#include "console/textUtil.h"
#include "door/log/doorLog.h"
#include "door/startup/doorDropOpen.h"
#include "door/startup/doorPcboard.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorLocal.h"
#include "door/state/doorMinutes.h"
#include "door/state/doorState.h"
#include "platform/dosFile.h"

// PCBOARD.SYS is one binary record; both layouts read only its first 128
// bytes, and every field offset below lies inside them.
static const size_t recordSize = 128;

static uint8_t byteAt(const std::string& record, size_t offset) { return static_cast<uint8_t>(record[offset]); }

// The record, or the end of the program: a missing file ends it quietly with
// openFailure shown; a file that cannot be read, or is too short to hold the
// record, ends it with its own message and a read-error code.
static std::string readRecord(const std::string& fileName, const std::string& openFailure) {
    std::string contents =
        doorDropFileContents(fileName, true, openFailure, "\a\a\aPCBOARD.SYS cannot be read (error ", ")\a\a\a");
    if (contents.size() < recordSize) {
        std::string reason = fileName + ": too short, " + numberText(static_cast<int32_t>(contents.size())) +
                             " bytes of " + numberText(static_cast<int32_t>(recordSize));
        doorLogError(reason);
        doorLocalLine("\a\a\aPCBOARD.SYS is too short (" + numberText(static_cast<int32_t>(contents.size())) +
                  " bytes)\a\a\a");
        doorStartupFails(reason, fileErrorRead);
    }
    return contents.substr(0, recordSize);
}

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

void doorReadPcboard12(const std::string& fileName) {
    DoorState& d = doorState;
    d.accessLevel = 0;
    d.localMode = false;
    std::string record = readRecord(fileName, "\a\a\aCan't read system file PCBOARD.SYS\a\a\a");

    // The first blank or NUL closes the first name; the rest of the field,
    // without its blanks and NULs, is the last name.
    d.userFirstName.clear();
    d.userLastName.clear();
    bool firstOpen = true;
    for (size_t i = 14; i < 14 + 25; ++i) {
        char ch = record[i];
        if (ch == ' ' || ch == '\0') {
            firstOpen = false;
        } else {
            (firstOpen ? d.userFirstName : d.userLastName) += ch;
        }
    }

    d.baudRate = 300;
    switch (record[10]) {
    case '1': d.baudRate = 1200; break;
    case '2': d.baudRate = 2400; break;
    case '4': d.baudRate = 4800; break;
    case '9': d.baudRate = 9600; break;
    case 'L': d.localMode = true; break;
    default: break;
    }
    d.graphicsLevel = record[57] == '0' ? 1 : 3;
    d.timeLimitMinutes = pcboard12Minutes(record);
    d.userFirstName = upperCase(outsideTextClean(d.userFirstName, doorNameWidth));
    d.userLastName = upperCase(outsideTextClean(d.userLastName, doorNameWidth));
}

static bool isPadding(char ch) { return ch == ' ' || ch == '\0'; }

// Blanks and NULs off both ends, but never shorter than one character.
static std::string trimmed(std::string name) {
    while (name.size() > 1 && isPadding(name.front())) name.erase(0, 1);
    while (name.size() > 1 && isPadding(name.back())) name.pop_back();
    return name;
}

void doorReadPcboard14(const std::string& fileName) {
    DoorState& d = doorState;
    std::string record = readRecord(fileName, "...Unable to open PCBoard.Sys file...");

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
    doorLocalLine("      Port:" + portDigit + " - " + numberText(port));
    doorLocalLine("      Baud:" + record.substr(18, 4) + " - " + numberText(static_cast<int32_t>(speed)) + " Err:" + numberText(error));
    if (speed == 120) speed = 1200;
    if (speed == 240) speed = 2400;

    // Only "Y" asks for colour; "N", "7" and any other character give plain text.
    int16_t graphics = record[11] == 'Y' ? 2 : 0;
    uint16_t minutes = static_cast<uint16_t>(byteAt(record, 109) | (byteAt(record, 110) << 8));
    doorLocalLine("  Time Left:" + numberText(minutes));

    d.comPort = static_cast<uint8_t>(port & 0xFF);
    d.baudRate = speed;
    d.graphicsLevel = static_cast<int16_t>(graphics + 1);
    d.timeLimitMinutes = doorMinutesFromNumber(minutes);
    d.accessLevel = 50;
    d.localMode = d.baudRate == 0 || d.comPort == 0;
    d.userFirstName = upperCase(outsideTextClean(trimmed(first), doorNameWidth));
    d.userLastName = upperCase(outsideTextClean(trimmed(last), doorNameWidth));
}
