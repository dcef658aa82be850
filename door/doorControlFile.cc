/*
 * Fills doorState from the control file at start-up. doorReadControlFile puts the defaults in
 * place, checks that the file can be read, and hands each setting line to applyLine, which stores
 * a value by its keyword. Lines take effect in file order, so a later one overrides an earlier
 * one. A bad value in a checked setting ends start-up through invalidValue, while an unknown
 * keyword is passed over.
 */
#include "door/doorControlFile.h"

#include <cstring>

#include "console/screenUtil.h"
#include "console/textUtil.h"
#include "door/doorExitCodes.h"
#include "door/doorLog.h"
#include "door/doorStartupFailure.h"
#include "door/doorState.h"
#include "platform/clock.h"
#include "platform/dosFile.h"
#include "platform/dosText.h"
#include "platform/outsideText.h"
#include "platform/screen.h"

// Whatever the file does not mention keeps the value given here. Settings such as REALNAMES and
// 43LINE can only be turned on by the file, so they have to start as false.
static void setDefaults() {
    DoorState& d = doorState;
    d.quietMode = false;
    d.colorMonitor = true;
    d.comPort = 1;
    d.sysopFirstName = "ORVEL";
    d.sysopLastName = "VARNE";
    d.bbsName = "The Not-Yet-Named bbs";
    d.bbsType = bbsTypeNone;
    d.realNames = false;
    d.telnetOn = true;
    d.logStandardError = false;
    d.stallSeconds = 60;
    d.textForeground = 7;
    d.textBackground = 0;
    d.statusForeground = 0;
    d.statusBackground = 7;
    d.statusLineOn = true;
    d.filterAllow = false;
    d.color1 = false;
    d.lines43 = false;
    d.exitTo25 = false;
    d.idleWarnMinutes = 3;
    d.idleEndMinutes = 5;
    // Both remap tables start with each colour standing for itself, so a REMAPFORE or REMAPBACK
    // line changes just the entry it names.
    for (int i = 0; i < 16; ++i) d.foregroundRemap[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 8; ++i) d.backgroundRemap[i] = static_cast<uint8_t>(i);
    d.rankingsReset = resetOff;
    d.hallOfFameShown = hallOfFameOff;
}

// Gives word n of the line, counted from 1 and in capitals, with blanks alone as separators. For
// "BBSTYPE  wwiv" and n = 2, p passes the keyword to 7, skips the blanks to 9 and stops there,
// giving "WWIV".
std::string controlFileWord(const std::string& line, int n) {
    size_t p = 0;
    for (int word = 1; word <= n; ++word) {
        while (p < line.size() && line[p] == ' ') ++p;
        if (word == n) break;
        while (p < line.size() && line[p] != ' ') ++p;
    }
    // When the line has fewer than n words, p equals line.size(); substr accepts that position and
    // gives an empty word.
    size_t end = line.find(' ', p);
    return upperCase(line.substr(p, end == std::string::npos ? std::string::npos : end - p));
}

// A semicolon in the first or second column marks a comment. Further in, as in "  ;QUIET", the
// line counts as a setting, but its keyword ";QUIET" matches nothing in applyLine.
static bool isSetting(const std::string& line) {
    if (line.empty() || line[0] == ';' || (line.size() > 1 && line[1] == ';')) return false;
    return line.find_first_not_of(' ') != std::string::npos;
}

// The control file being read, for the log.
static std::string readingName;

// Never returns, and the value checks depend on it: after calling it they run straight on to store
// or return a value. readingName must be set before the first call.
[[noreturn]] static void invalidValue(const std::string& line) {
    doorLogError(readingName + ": invalid value: " + line);
    screenWriteText("\a\a\a\a\a");
    screenNewLine();
    screenWriteText("Invalid Parameter, " + outsideTextClean(line));
    screenNewLine();
    screenWriteText("\a\a\a\a\a");
    screenNewLine();
    // Keeps the message on the screen for two seconds before the program ends.
    clockSleepMs(2000);
    doorStartupFails(readingName + ": invalid value: " + line, exitControlInvalid);
}

static uint8_t byteValue(const std::string& word) {
    // Keeps the low eight bits without a range check: 7 stays 7, 300 gives 44.
    return static_cast<uint8_t>(numberFromText(word) & 0xFF);
}

// An ON or OFF setting; any other value stops start-up.
static bool onOffValue(const std::string& line, const std::string& value) {
    if (value == "ON") return true;
    if (value != "OFF") invalidValue(line);
    return false;
}

// Minutes of an idle limit: a whole number from lowest to 32767; any other
// value stops start-up.
static int16_t idleMinutesValue(const std::string& line, const std::string& value, int32_t lowest) {
    int errorPosition = 0;
    int32_t minutes = numberFromText(value, errorPosition);
    // 32767 is the largest int16_t, so the cast below cannot change the number. IDLEWARN passes 0
    // as lowest and IDLEEND passes 1, so a 0 is accepted for the first and stops start-up for the
    // second.
    if (value.empty() || errorPosition != 0 || minutes < lowest || minutes > 32767) invalidValue(line);
    return static_cast<int16_t>(minutes);
}

// A number of seconds, 0 to a day; any other value stops start-up.
static int32_t secondsValue(const std::string& line, const std::string& value) {
    int errorPosition = 0;
    int32_t seconds = numberFromText(value, errorPosition);
    if (value.empty() || errorPosition != 0 || seconds < 0 || seconds > 86400) invalidValue(line);
    return seconds;
}

// Matches the whole word against the same nine words that the editor's BBS type menu stores. QUICK
// and RBBS share one type. On false, bbsType is untouched and the caller stops start-up.
static bool setBbsType(const std::string& value) {
    static const struct {
        const char* word;
        uint8_t type;
    } types[] = {{"PCB14", bbsTypePcboard14}, {"PCB12", bbsTypePcboard12}, {"WWIV", bbsTypeWwiv},
                 {"QUICK", bbsTypeDorinfo},   {"RBBS", bbsTypeDorinfo},    {"PHOENIX", bbsTypePhoenix},
                 {"WILDCAT", bbsTypeWildcat}, {"DOOR32", bbsTypeDoor32},   {"DOORSYS", bbsTypeDoorSys}};
    for (const auto& type : types) {
        if (value == type.word) {
            doorState.bbsType = type.type;
            return true;
        }
    }
    return false;
}

// Keywords and values match in either case because controlFileWord returns capitals: "status off"
// turns the status line off. A missing value arrives as an empty string, so STATUS alone is an
// invalid value.
static void applyLine(const std::string& line) {
    DoorState& d = doorState;
    std::string keyword = controlFileWord(line, 1);
    std::string value = controlFileWord(line, 2);
    std::string second = controlFileWord(line, 3);
    // Settings of this kind are turned on by the keyword alone; any word after it is not looked
    // at.
    if (keyword == "QUIET") {
        d.quietMode = true;
    } else if (keyword == "FORCECOM" || keyword == "COMPORT") {
        d.comPort = byteValue(value);
    } else if (keyword == "COLOR") {
        d.colorMonitor = true;
    } else if (keyword == "MONO") {
        d.colorMonitor = false;
    } else if (keyword == "SYSOPFIRST") {
        d.sysopFirstName = outsideTextClean(value, doorNameWidth);
    } else if (keyword == "SYSOPLAST") {
        d.sysopLastName = outsideTextClean(value, doorNameWidth);
    } else if (keyword == "BBSNAME") {
        d.bbsName = outsideTextClean(value, doorBbsNameWidth);
    } else if (keyword == "BBSTYPE") {
        if (!setBbsType(value)) invalidValue(line);
    } else if (keyword == "STATUS") {
        d.statusLineOn = onOffValue(line, value);
    } else if (keyword == "TELNET") {
        d.telnetOn = onOffValue(line, value);
    } else if (keyword == "LOGSTDERR") {
        d.logStandardError = onOffValue(line, value);
    } else if (keyword == "STALL") {
        d.stallSeconds = secondsValue(line, value);
    } else if (keyword == "REALNAMES") {
        d.realNames = true;
    } else if (keyword == "STARFORE") {
        d.statusForeground = byteValue(value);
    } else if (keyword == "STATBACK") {
        d.statusBackground = byteValue(value);
    } else if (keyword == "FOREGROUND") {
        d.textForeground = byteValue(value);
    } else if (keyword == "BACKGROUND") {
        d.textBackground = byteValue(value);
    } else if (keyword == "FILTERALLOW") {
        d.filterAllow = true;
    } else if (keyword == "COLOR1") {
        d.color1 = true;
    } else if (keyword == "43LINE") {
        d.lines43 = true;
    } else if (keyword == "25EXIT") {
        d.exitTo25 = true;
    } else if (keyword == "IDLEWARN") {
        d.idleWarnMinutes = idleMinutesValue(line, value, 0);
    } else if (keyword == "IDLEEND") {
        d.idleEndMinutes = idleMinutesValue(line, value, 1);
    } else if (keyword == "REMAPFORE" || keyword == "REMAPBACK") {
        int32_t index = numberFromText(value);
        int32_t colour = numberFromText(second);
        int32_t top = keyword == "REMAPFORE" ? 15 : 7;
        // The bounds keep the index inside the tables of 16 and 8 entries. "REMAPBACK 1 4" makes
        // background 1 show as 4; "REMAPBACK 8 4" is passed over without an error, since top is 7.
        if (index >= 0 && index <= top && colour >= 0 && colour <= top) {
            uint8_t* table = keyword == "REMAPFORE" ? d.foregroundRemap : d.backgroundRemap;
            table[index] = static_cast<uint8_t>(colour);
        }
    } else if (keyword == "RESET") {
        if (value == "OFF") d.rankingsReset = resetOff;
        else if (value == "WEEKLY") d.rankingsReset = resetWeekly;
        else if (value == "MONTHLY") d.rankingsReset = resetMonthly;
        else invalidValue(line);
    } else if (keyword == "HALLOFFAME") {
        if (value == "OFF") d.hallOfFameShown = hallOfFameOff;
        else if (value == "RANKINGS") d.hallOfFameShown = hallOfFameAfterRankings;
        else if (value == "INTRO") d.hallOfFameShown = hallOfFameInIntro;
        else invalidValue(line);
    }
}

void doorReadControlFile(const std::string& fileName) {
    setDefaults();
    // Set before any line is applied, because invalidValue names the file from it.
    readingName = fileName;
    int kind = fileOpenError(fileName);
    // Only this kind is handled here, ahead of the fileCanRead test, so that the sysop is not told
    // that the file is missing. Other kinds fall through to the checks below.
    if (kind == fileErrorNotAFile) {
        doorLogError(fileName + ": " + doorLogFileError(kind));
        screenWriteText("\a\a\aConfiguration file, " + fileName + ", is not a regular file!\a\a\a");
        screenNewLine();
        doorStartupFails(fileName + " is not a regular file (the control file)", exitControlNotAFile);
    }
    if (!fileCanRead(fileName)) {
        doorLogCannotOpen(fileName);
        screenWriteText("\a\a\aConfiguration file, " + fileName + ", is missing!\a\a\a");
        screenNewLine();
        clockSleepMs(2000);
        doorStartupFails(fileName + " is missing (the control file, in the door folder)", exitControlMissing);
    }
    std::string contents;
    int error = fileReadAll(fileName, contents);
    if (error == fileErrorTooBig) {
        doorLogError(fileName + ": " + doorLogFileError(error));
        screenWriteText("\a\a\aConfiguration file, " + fileName + ", is too big!\a\a\a");
        screenNewLine();
        doorStartupFails(fileName + " is too big (the control file: at most 64 KiB)", exitControlNotAFile);
    }
    if (error != 0) {
        // The file is there but cannot be read: start-up cannot go on.
        doorLogError(fileName + ": " + doorLogFileError(error));
        screenWriteText("\a\a\aConfiguration file, " + fileName + ", cannot be read (error " +
                        numberText(error) + ")!\a\a\a");
        screenNewLine();
        clockSleepMs(2000);
        // The file error code itself is passed on here, where the other failures pass a fixed exit
        // code.
        doorStartupFails(fileName + ": " + doorLogFileError(error), error);
    }
    DosTextReader reader;
    dosTextOpen(reader, contents);
    while (!dosTextAtEnd(reader)) {
        std::string line = dosTextReadLine(reader, 255);
        if (isSetting(line)) applyLine(line);
    }
    // Acted on once the whole file has been read. The switch to 43 rows comes before the window
    // that spans them, and the clearing then covers the new window.
    if (doorState.lines43) {
        doorState.screenRows = 43;
        setLines43();
        screenSetWindow(1, 1, screenColumns, 43);
        screenClearWindow();
    }
}
