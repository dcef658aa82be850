#include "codec/controlFile.h"

#include "codec/dosText.h"
#include "codec/outsideText.h"
#include "codec/textUtil.h"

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

// Everything after the keyword, case kept, blanks around it taken off.
static std::string lineRest(const std::string& line) {
    size_t start = line.find_first_not_of(' ');
    start = line.find(' ', start);
    if (start == std::string::npos) return "";
    start = line.find_first_not_of(' ', start);
    if (start == std::string::npos) return "";
    size_t end = line.find_last_not_of(' ');
    return outsideTextClean(line.substr(start, end + 1 - start));
}

static bool isSetting(const std::string& line) {
    if (line.empty() || line[0] == ';' || (line.size() > 1 && line[1] == ';')) return false;
    return line.find_first_not_of(' ') != std::string::npos;
}

static uint8_t byteValue(const std::string& word) {
    return static_cast<uint8_t>(numberFromText(word) & 0xFF);
}

// A whole number from lowest to highest; false for anything else.
static bool rangeValue(const std::string& value, int32_t lowest, int32_t highest, int32_t& number) {
    int errorPosition = 0;
    number = numberFromText(value, errorPosition);
    return !value.empty() && errorPosition == 0 && number >= lowest && number <= highest;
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
    controlOnOff,       // ON or OFF into flag; any other value is invalid
    controlByte,        // a number, its low byte into byte
    controlChoice,      // one of choices into byte; any other value is invalid
    controlName,        // text cleaned and cut to width into text
    controlText,        // the rest of the line, case kept (a path, an address), cleaned into text
    controlSeconds,     // 0 to a day into seconds; any other value is invalid
    controlMinutes,     // one number, lowest to 32767, into minutes; any other value is invalid
    controlRemapFore,   // index and colour, 0 to 15 each, into the foreground table
    controlRemapBack,   // index and colour, 0 to 7 each, into the background table
};

struct ControlKeyword {
    const char* word;
    ControlKind kind;
    bool ControlSettings::*flag = nullptr;
    bool flagValue = true;
    uint8_t ControlSettings::*byte = nullptr;
    const ControlChoice* choices = nullptr;
    std::string ControlSettings::*text = nullptr;
    size_t width = 0;
    int32_t ControlSettings::*seconds = nullptr;
    int16_t ControlSettings::*minutes = nullptr;
    int32_t lowest = 0;
};

// Every keyword of the control file; a line whose first word is none of
// these is ignored.
static const ControlKeyword controlKeywords[] = {
    {.word = "QUIET", .kind = controlFlag, .flag = &ControlSettings::quietMode},
    {.word = "FORCECOM", .kind = controlByte, .byte = &ControlSettings::comPort},
    {.word = "COMPORT", .kind = controlByte, .byte = &ControlSettings::comPort},
    {.word = "COLOR", .kind = controlFlag, .flag = &ControlSettings::colorMonitor},
    {.word = "MONO", .kind = controlFlag, .flag = &ControlSettings::colorMonitor, .flagValue = false},
    {.word = "SYSOPFIRST", .kind = controlName, .text = &ControlSettings::sysopFirstName, .width = dropNameWidth},
    {.word = "SYSOPLAST", .kind = controlName, .text = &ControlSettings::sysopLastName, .width = dropNameWidth},
    {.word = "BBSNAME", .kind = controlName, .text = &ControlSettings::bbsName, .width = dropBbsNameWidth},
    {.word = "BBSTYPE", .kind = controlChoice, .byte = &ControlSettings::bbsType, .choices = bbsTypeChoices},
    {.word = "STATUS", .kind = controlOnOff, .flag = &ControlSettings::statusLineOn},
    {.word = "TELNET", .kind = controlOnOff, .flag = &ControlSettings::telnetOn},
    {.word = "LOGSTDERR", .kind = controlOnOff, .flag = &ControlSettings::logStandardError},
    {.word = "STALL", .kind = controlSeconds, .seconds = &ControlSettings::stallSeconds},
    {.word = "REALNAMES", .kind = controlFlag, .flag = &ControlSettings::realNames},
    {.word = "STARFORE", .kind = controlByte, .byte = &ControlSettings::statusForeground},
    {.word = "STATBACK", .kind = controlByte, .byte = &ControlSettings::statusBackground},
    {.word = "FOREGROUND", .kind = controlByte, .byte = &ControlSettings::textForeground},
    {.word = "BACKGROUND", .kind = controlByte, .byte = &ControlSettings::textBackground},
    {.word = "FILTERALLOW", .kind = controlFlag, .flag = &ControlSettings::filterAllow},
    {.word = "COLOR1", .kind = controlFlag, .flag = &ControlSettings::color1},
    {.word = "43LINE", .kind = controlFlag, .flag = &ControlSettings::lines43},
    {.word = "25EXIT", .kind = controlFlag, .flag = &ControlSettings::exitTo25},
    {.word = "IDLEWARN", .kind = controlMinutes, .minutes = &ControlSettings::idleWarnMinutes, .lowest = 0},
    {.word = "IDLEEND", .kind = controlMinutes, .minutes = &ControlSettings::idleEndMinutes, .lowest = 1},
    {.word = "REMAPFORE", .kind = controlRemapFore},
    {.word = "REMAPBACK", .kind = controlRemapBack},
    {.word = "RESET", .kind = controlChoice, .byte = &ControlSettings::rankingsReset, .choices = resetChoices},
    {.word = "HALLOFFAME", .kind = controlChoice, .byte = &ControlSettings::hallOfFameShown,
     .choices = hallOfFameChoices},
    {.word = "LEAGUE", .kind = controlText, .text = &ControlSettings::leagueName},
    {.word = "LEAGUEADDRESS", .kind = controlText, .text = &ControlSettings::leagueAddress},
    {.word = "LEAGUEHUB", .kind = controlText, .text = &ControlSettings::leagueHub},
    {.word = "LEAGUEOUTBOUND", .kind = controlText, .text = &ControlSettings::leagueOutbound},
    {.word = "LEAGUEINBOUND", .kind = controlText, .text = &ControlSettings::leagueInbound},
    {.word = "LEAGUEKEY", .kind = controlText, .text = &ControlSettings::leagueKeyFile},
    {.word = "LEAGUEHUBKEY", .kind = controlText, .text = &ControlSettings::leagueHubKey},
};

// The colour remap's line: index and colour both 0 to top, or the line is
// ignored.
static void remapColour(uint8_t* table, int32_t top, const std::string& value, const std::string& second) {
    int32_t index = numberFromText(value);
    int32_t colour = numberFromText(second);
    if (index >= 0 && index <= top && colour >= 0 && colour <= top) table[index] = static_cast<uint8_t>(colour);
}

// Sets what the line gives; false when its value is invalid.
static bool applyKeyword(const ControlKeyword& k, const std::string& line, ControlSettings& s) {
    std::string value = controlFileWord(line, 2);
    int32_t number = 0;
    switch (k.kind) {
    case controlFlag:
        s.*k.flag = k.flagValue;
        return true;
    case controlOnOff:
        if (value != "ON" && value != "OFF") return false;
        s.*k.flag = value == "ON";
        return true;
    case controlByte:
        s.*k.byte = byteValue(value);
        return true;
    case controlChoice:
        for (const ControlChoice* c = k.choices; c->word != nullptr; ++c) {
            if (value == c->word) {
                s.*k.byte = c->value;
                return true;
            }
        }
        return false;
    case controlName:
        s.*k.text = outsideTextClean(value, k.width);
        return true;
    case controlText:
        s.*k.text = lineRest(line);
        return true;
    case controlSeconds:
        if (!rangeValue(value, 0, 86400, number)) return false;
        s.*k.seconds = number;
        return true;
    case controlMinutes:
        // One number: "IDLEEND 2 3" is no limit.
        if (!rangeValue(value, k.lowest, 32767, number) || !controlFileWord(line, 3).empty()) return false;
        s.*k.minutes = static_cast<int16_t>(number);
        return true;
    case controlRemapFore:
        remapColour(s.foregroundRemap, 15, value, controlFileWord(line, 3));
        return true;
    case controlRemapBack:
        remapColour(s.backgroundRemap, 7, value, controlFileWord(line, 3));
        return true;
    }
    return true;
}

static bool applyLine(const std::string& line, ControlSettings& s) {
    std::string keyword = controlFileWord(line, 1);
    for (const ControlKeyword& k : controlKeywords) {
        if (keyword == k.word) return applyKeyword(k, line, s);
    }
    return true;
}

bool controlFileParse(const std::string& bytes, ControlSettings& settings, ControlFault& fault) {
    settings = ControlSettings{};
    fault = ControlFault{};
    DosTextReader reader;
    dosTextOpen(reader, bytes);
    for (int number = 1; !dosTextAtEnd(reader); ++number) {
        std::string line = dosTextReadLine(reader, 255);
        if (isSetting(line) && !applyLine(line, settings)) {
            fault = {number, line};
            return false;
        }
    }
    return true;
}
