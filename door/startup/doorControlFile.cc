#include "door/startup/doorControlFile.h"

#include "codec/controlFile.h"
#include "codec/outsideText.h"
#include "codec/screen.h"
#include "codec/textUtil.h"
#include "console/screenUtil.h"
#include "door/log/doorLog.h"
#include "door/startup/doorStartFolder.h"
#include "door/startup/doorStartupFailure.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorState.h"
#include "platform/clock.h"
#include "platform/dosFile.h"

// The control file's settings into the door's state.
static void applySettings(const ControlSettings& s) {
    DoorState& d = doorState;
    d.quietMode = s.quietMode;
    d.colorMonitor = s.colorMonitor;
    d.comPort = s.comPort;
    d.sysopFirstName = s.sysopFirstName;
    d.sysopLastName = s.sysopLastName;
    d.bbsName = s.bbsName;
    // The door's own default names no board of the sysop's.
    d.controlBbsName = s.bbsName == ControlSettings{}.bbsName ? "" : s.bbsName;
    d.bbsType = s.bbsType;
    d.realNames = s.realNames;
    d.telnetOn = s.telnetOn;
    d.logStandardError = s.logStandardError;
    d.stallSeconds = s.stallSeconds;
    d.textForeground = s.textForeground;
    d.textBackground = s.textBackground;
    d.statusForeground = s.statusForeground;
    d.statusBackground = s.statusBackground;
    d.statusLineOn = s.statusLineOn;
    d.filterAllow = s.filterAllow;
    d.color1 = s.color1;
    d.lines43 = s.lines43;
    d.exitTo25 = s.exitTo25;
    d.idleWarnMinutes = s.idleWarnMinutes;
    d.idleEndMinutes = s.idleEndMinutes;
    for (int i = 0; i < 16; ++i) d.foregroundRemap[i] = s.foregroundRemap[i];
    for (int i = 0; i < 8; ++i) d.backgroundRemap[i] = s.backgroundRemap[i];
    d.rankingsReset = s.rankingsReset;
    d.hallOfFameShown = s.hallOfFameShown;
    d.leagueName = s.leagueName;
    d.leagueAddress = s.leagueAddress;
    d.leagueHub = s.leagueHub;
    d.leagueOutbound = s.leagueOutbound;
    d.leagueInbound = s.leagueInbound;
    d.leagueKeyFile = s.leagueKeyFile;
    d.leagueHubKey = s.leagueHubKey;
}

[[noreturn]] static void invalidValue(const std::string& fileName, const std::string& line) {
    doorLogError(fileName + ": invalid value: " + line);
    screenWriteText("\a\a\a\a\a");
    screenNewLine();
    screenWriteText("Invalid Parameter, " + outsideTextClean(line));
    screenNewLine();
    screenWriteText("\a\a\a\a\a");
    screenNewLine();
    clockSleepMs(2000);
    doorStartupFails(fileName + ": invalid value: " + line, exitControlInvalid);
}

// Why the control file could not be read, told the log and the sysop
// before start-up ends: not a regular file, missing or unreadable, too big,
// or another error (error, the read's).
static void controlFileUnread(const std::string& fileName, int error) {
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
}

void doorReadControlFile(const std::string& fileName) {
    applySettings(ControlSettings{});
    // A file read whole is a regular file that can be read: its checks are
    // made only to tell the sysop why one could not be.
    std::string contents;
    int error = fileReadAll(doorStartFolder, fileName, contents);
    if (error != 0) controlFileUnread(fileName, error);
    ControlSettings settings;
    ControlFault fault;
    bool valid = controlFileParse(contents, settings, fault);
    // The lines before an invalid one stand, as the log and the sysop see
    // them at the end.
    applySettings(settings);
    if (!valid) invalidValue(fileName, fault.text);
    if (doorState.lines43) {
        doorState.screenRows = 43;
        setLines43();
        screenSetWindow(1, 1, screenColumns, 43);
        screenClearWindow();
    }
}

std::string doorControlFileBbsName(const std::string& fileName) {
    std::string contents;
    if (fileReadAll(fileName, contents) != 0) return "";
    ControlSettings settings;
    ControlFault fault;
    controlFileParse(contents, settings, fault);
    // The door's own default names no board of the sysop's.
    return settings.bbsName == ControlSettings{}.bbsName ? "" : settings.bbsName;
}
