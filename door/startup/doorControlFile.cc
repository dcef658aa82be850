#include "door/startup/doorControlFile.h"

#include <cstring>

#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "codec/screen.h"
#include "console/screenUtil.h"
#include "console/textUtil.h"
#include "door/log/doorLog.h"
#include "door/startup/doorStartFolder.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorState.h"
#include "platform/clock.h"
#include "platform/dosFile.h"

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
    for (int i = 0; i < 16; ++i) d.foregroundRemap[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 8; ++i) d.backgroundRemap[i] = static_cast<uint8_t>(i);
    d.rankingsReset = resetOff;
    d.hallOfFameShown = hallOfFameOff;
}

std::string controlFileWord(const std::string& line, int n) {
    size_t p = 0;
    for (int word = 1; word <= n; ++word) {
        while (p < line.size() && line[p] == ' ') ++p;
        if (word == n) break;
        while (p < line.size() && line[p] != ' ') ++p;
    }
    size_t end = line.find(' ', p);
    return upperCase(line.substr(p, end == std::string::npos ? std::string::npos : end - p));
}

static bool isSetting(const std::string& line) {
    if (line.empty() || line[0] == ';' || (line.size() > 1 && line[1] == ';')) return false;
    return line.find_first_not_of(' ') != std::string::npos;
}

// The control file being read, for the log.
static std::string readingName;

[[noreturn]] static void invalidValue(const std::string& line) {
    doorLogError(readingName + ": invalid value: " + line);
    screenWriteText("\a\a\a\a\a");
    screenNewLine();
    screenWriteText("Invalid Parameter, " + outsideTextClean(line));
    screenNewLine();
    screenWriteText("\a\a\a\a\a");
    screenNewLine();
    clockSleepMs(2000);
    doorStartupFails(readingName + ": invalid value: " + line, exitControlInvalid);
}

static uint8_t byteValue(const std::string& word) {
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

// A value from a fixed list of words.
struct ControlChoice {
    const char* word;
    uint8_t value;
};

static const ControlChoice bbsTypeChoices[] = {
    {"PCB14", bbsTypePcboard14}, {"PCB12", bbsTypePcboard12}, {"WWIV", bbsTypeWwiv},
    {"QUICK", bbsTypeDorinfo},   {"RBBS", bbsTypeDorinfo},    {"PHOENIX", bbsTypePhoenix},
    {"WILDCAT", bbsTypeWildcat}, {"DOOR32", bbsTypeDoor32},   {"DOORSYS", bbsTypeDoorSys},
    {nullptr, 0}};
static const ControlChoice resetChoices[] = {
    {"OFF", resetOff}, {"WEEKLY", resetWeekly}, {"MONTHLY", resetMonthly}, {nullptr, 0}};
static const ControlChoice hallOfFameChoices[] = {{"OFF", hallOfFameOff},
                                                  {"RANKINGS", hallOfFameAfterRankings},
                                                  {"INTRO", hallOfFameInIntro},
                                                  {nullptr, 0}};

// How a keyword's value is read and where it goes.
enum ControlKind : uint8_t {
    controlFlag,        // no value: flag set to flagValue
    controlOnOff,       // ON or OFF into flag
    controlByte,        // a number, its low byte into byte
    controlChoice,      // one of choices into byte
    controlName,        // text cleaned and cut to width into text
    controlSeconds,     // 0 to a day into seconds
    controlMinutes,     // lowest to 32767 into minutes
    controlRemapFore,   // index and colour, 0 to 15 each, into the foreground table
    controlRemapBack,   // index and colour, 0 to 7 each, into the background table
};

struct ControlKeyword {
    const char* word;
    ControlKind kind;
    bool DoorState::*flag = nullptr;
    bool flagValue = true;
    uint8_t DoorState::*byte = nullptr;
    const ControlChoice* choices = nullptr;
    std::string DoorState::*text = nullptr;
    size_t width = 0;
    int32_t DoorState::*seconds = nullptr;
    int16_t DoorState::*minutes = nullptr;
    int32_t lowest = 0;
};

// Every keyword of the control file; a line whose first word is none of
// these is ignored.
static const ControlKeyword controlKeywords[] = {
    {.word = "QUIET", .kind = controlFlag, .flag = &DoorState::quietMode},
    {.word = "FORCECOM", .kind = controlByte, .byte = &DoorState::comPort},
    {.word = "COMPORT", .kind = controlByte, .byte = &DoorState::comPort},
    {.word = "COLOR", .kind = controlFlag, .flag = &DoorState::colorMonitor},
    {.word = "MONO", .kind = controlFlag, .flag = &DoorState::colorMonitor, .flagValue = false},
    {.word = "SYSOPFIRST", .kind = controlName, .text = &DoorState::sysopFirstName, .width = doorNameWidth},
    {.word = "SYSOPLAST", .kind = controlName, .text = &DoorState::sysopLastName, .width = doorNameWidth},
    {.word = "BBSNAME", .kind = controlName, .text = &DoorState::bbsName, .width = doorBbsNameWidth},
    {.word = "BBSTYPE", .kind = controlChoice, .byte = &DoorState::bbsType, .choices = bbsTypeChoices},
    {.word = "STATUS", .kind = controlOnOff, .flag = &DoorState::statusLineOn},
    {.word = "TELNET", .kind = controlOnOff, .flag = &DoorState::telnetOn},
    {.word = "LOGSTDERR", .kind = controlOnOff, .flag = &DoorState::logStandardError},
    {.word = "STALL", .kind = controlSeconds, .seconds = &DoorState::stallSeconds},
    {.word = "REALNAMES", .kind = controlFlag, .flag = &DoorState::realNames},
    {.word = "STARFORE", .kind = controlByte, .byte = &DoorState::statusForeground},
    {.word = "STATBACK", .kind = controlByte, .byte = &DoorState::statusBackground},
    {.word = "FOREGROUND", .kind = controlByte, .byte = &DoorState::textForeground},
    {.word = "BACKGROUND", .kind = controlByte, .byte = &DoorState::textBackground},
    {.word = "FILTERALLOW", .kind = controlFlag, .flag = &DoorState::filterAllow},
    {.word = "COLOR1", .kind = controlFlag, .flag = &DoorState::color1},
    {.word = "43LINE", .kind = controlFlag, .flag = &DoorState::lines43},
    {.word = "25EXIT", .kind = controlFlag, .flag = &DoorState::exitTo25},
    {.word = "IDLEWARN", .kind = controlMinutes, .minutes = &DoorState::idleWarnMinutes, .lowest = 0},
    {.word = "IDLEEND", .kind = controlMinutes, .minutes = &DoorState::idleEndMinutes, .lowest = 1},
    {.word = "REMAPFORE", .kind = controlRemapFore},
    {.word = "REMAPBACK", .kind = controlRemapBack},
    {.word = "RESET", .kind = controlChoice, .byte = &DoorState::rankingsReset, .choices = resetChoices},
    {.word = "HALLOFFAME", .kind = controlChoice, .byte = &DoorState::hallOfFameShown, .choices = hallOfFameChoices},
};

// The colour remap's line: index and colour both 0 to top, or the line is
// ignored.
static void remapColour(uint8_t* table, int32_t top, const std::string& value, const std::string& second) {
    int32_t index = numberFromText(value);
    int32_t colour = numberFromText(second);
    if (index >= 0 && index <= top && colour >= 0 && colour <= top) table[index] = static_cast<uint8_t>(colour);
}

static void applyKeyword(const ControlKeyword& k, const std::string& line) {
    DoorState& d = doorState;
    std::string value = controlFileWord(line, 2);
    switch (k.kind) {
    case controlFlag:
        d.*k.flag = k.flagValue;
        return;
    case controlOnOff:
        d.*k.flag = onOffValue(line, value);
        return;
    case controlByte:
        d.*k.byte = byteValue(value);
        return;
    case controlChoice:
        for (const ControlChoice* c = k.choices; c->word != nullptr; ++c) {
            if (value == c->word) {
                d.*k.byte = c->value;
                return;
            }
        }
        invalidValue(line);
    case controlName:
        d.*k.text = outsideTextClean(value, k.width);
        return;
    case controlSeconds:
        d.*k.seconds = secondsValue(line, value);
        return;
    case controlMinutes:
        d.*k.minutes = idleMinutesValue(line, value, k.lowest);
        return;
    case controlRemapFore:
        remapColour(d.foregroundRemap, 15, value, controlFileWord(line, 3));
        return;
    case controlRemapBack:
        remapColour(d.backgroundRemap, 7, value, controlFileWord(line, 3));
        return;
    }
}

static void applyLine(const std::string& line) {
    std::string keyword = controlFileWord(line, 1);
    for (const ControlKeyword& k : controlKeywords) {
        if (keyword == k.word) {
            applyKeyword(k, line);
            return;
        }
    }
}

void doorReadControlFile(const std::string& fileName) {
    setDefaults();
    readingName = fileName;
    int kind = fileOpenError(doorStartFolder, fileName);
    if (kind == fileErrorNotAFile) {
        doorLogError(fileName + ": " + doorLogFileError(kind));
        screenWriteText("\a\a\aConfiguration file, " + fileName + ", is not a regular file!\a\a\a");
        screenNewLine();
        doorStartupFails(fileName + " is not a regular file (the control file)", exitControlNotAFile);
    }
    if (!fileCanRead(doorStartFolder, fileName)) {
        doorLogCannotOpen(fileName);
        screenWriteText("\a\a\aConfiguration file, " + fileName + ", is missing!\a\a\a");
        screenNewLine();
        clockSleepMs(2000);
        doorStartupFails(fileName + " is missing (the control file, in the door folder)", exitControlMissing);
    }
    std::string contents;
    int error = fileReadAll(doorStartFolder, fileName, contents);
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
        doorStartupFails(fileName + ": " + doorLogFileError(error), error);
    }
    DosTextReader reader;
    dosTextOpen(reader, contents);
    while (!dosTextAtEnd(reader)) {
        std::string line = dosTextReadLine(reader, 255);
        if (isSetting(line)) applyLine(line);
    }
    if (doorState.lines43) {
        doorState.screenRows = 43;
        setLines43();
        screenSetWindow(1, 1, screenColumns, 43);
        screenClearWindow();
    }
}
