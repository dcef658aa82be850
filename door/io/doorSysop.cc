#include "door/io/doorSysop.h"

#include <algorithm>
#include <string>

#include "codec/dropNumbers.h"
#include "codec/outsideText.h"
#include "codec/scanCode.h"
#include "codec/screen.h"
#include "codec/textUtil.h"
#include "console/screenUtil.h"
#include "door/io/doorChat.h"
#include "door/io/doorOutput.h"
#include "door/io/doorShell.h"
#include "door/io/doorSystemInfo.h"
#include "door/log/doorLog.h"
#include "door/state/doorLocal.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "platform/callerLine.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "platform/keyboard.h"
#include "platform/waitInput.h"

void doorChangeTimeCredit(int minutes) {
    DoorState& d = doorState;
    int total = d.timeLimitMinutes + d.timeCredit + minutes;
    if (total > dropMostMinutes) total = dropMostMinutes;
    if (total < 0) total = 0;
    d.timeCredit = static_cast<int16_t>(total - d.timeLimitMinutes);
}

uint8_t doorSysopKey(uint8_t scanCode) {
    switch (scanCode) {
    case scanAltD:
        doorWriteLine("");
        doorWriteLine("Sysop dropping to Dos, please stand-by....");
        doorDosShell();
        return 0;
    case scanAltC:
        doorChat();
        return 0;
    case scanUp:
        doorChangeTimeCredit(2);
        return 0;
    case scanDown:
        doorChangeTimeCredit(-2);
        return 0;
    case scanAltF:
        doorState.filterToggle = !doorState.filterToggle;
        return 0;
    case scanAltI:
        doorSystemInfo();
        return 0;
    case scanAltH:
        doorSysopHelp();
        return 0;
    default:
        return scanCode;
    }
}

uint8_t doorLocalKey() {
    for (;;) {
        doorWatchTakeInput();
        if (keyboardKeyWaiting()) {
            uint8_t key = keyboardReadKey();
            if (key == 0 && keyboardKeyWaiting()) keyboardReadKey();
            return key;
        }
        if (!doorState.localMode && lineCarrierLost()) doorCarrierLost();
        waitForLocalInput(-1);
    }
}

void doorSysopHelp() {
    DoorActivity before = doorSysopScreenBegin("sysop's help");
    doorWriteLine("");
    doorWriteLine("Sysop using system, please stand-by....");
    saveLocalScreen();
    screenClearWindow();
    doorLocalLine(std::string(21, ' ') + "- - - Ruzo Vuzezu Help - - -");
    doorLocalLine("");
    doorLocalLine(std::string(13, ' ') + "ALT-I  System info        ALT-C  Forced chat mode ");
    doorLocalLine(std::string(13, ' ') + "UP-ARR Time limit + 2     DN-ARR Time limit - 2   ");
    doorLocalLine(std::string(13, ' ') + "ALT-D  Drop to DOS        ALT-H  Help             ");
    doorLocalLine(std::string(24, ' ') + "ALT-F  Toggle Filter                              ");
    doorLocalLine("");
    screenGotoXY(1, 20);
    screenWriteText(std::string(23, ' ') + "- Any key to continue -");
    doorLocalKey();
    restoreLocalScreen();
    doorSysopScreenEnd(before);
}

void doorCarrierLost() {
    doorLogEndsBy(lineCallerStoppedReading() ? "caller stopped reading" : "carrier dropped");
    screenNewLine();
    screenWriteText("Carrier Dropped, returning to BBS.");
    screenNewLine();
    exitProgram(0);
}

static const int64_t microsPerSecond = 1000000;
static const int64_t microsPerMinute = 60 * microsPerSecond;

static ElapsedTime elapsedNow() {
    int64_t micros = clockMicros() - doorState.startMicros;
    int64_t seconds = micros > 0 ? micros / microsPerSecond : 0;
    return ElapsedTime{static_cast<int16_t>(seconds / 3600), static_cast<int16_t>(seconds / 60 % 60),
                       static_cast<int16_t>(seconds % 60)};
}

int16_t doorMinutesLeft() {
    ElapsedTime elapsed = elapsedNow();
    return static_cast<int16_t>(doorState.timeLimitMinutes - (60 * elapsed.hours + elapsed.minutes) +
                                doorState.timeCredit);
}

// The time limit runs with the status line (STATUS OFF turns both off).
static bool timeLimitOn() { return doorState.statusLineOn && doorState.timeCheckOn; }

static bool timeLimitReached() { return timeLimitOn() && doorMinutesLeft() < doorState.timeLimitMargin; }

[[noreturn]] static void endForTimeLimit() {
    showCursor();
    doorLogEndsBy("time limit");
    doorWriteLine("(*** Time limit exceeded ***)");
    doorWriteLine("");
    exitProgram(0);
}

// The limit can fall due between two drawings of the status line: the
// clock is drawn first, so the message starts where it ended, as it does
// when the drawing itself finds the limit reached.
void doorCheckTimeLimit() {
    if (timeLimitReached()) doorUpdateStatus();
}

// The minutes left fall below the margin once the whole minutes passed
// exceed the limit and credit less the margin.
int64_t doorTimeLimitMoment() {
    const DoorState& d = doorState;
    if (!timeLimitOn()) return -1;
    int64_t minutes = int64_t{d.timeLimitMinutes} + d.timeCredit - d.timeLimitMargin + 1;
    return d.startMicros + (minutes > 0 ? minutes : 0) * microsPerMinute;
}

// The status line's fields: the caller's name from column 1, the program
// and node centred on column 40 between these columns, the filter flag at
// 64 and the time left at 70.
static const int statusCentreFirst = 28;
static const int statusCentreLast = 62;

// Writes on the status row; the text is cut short of the last column, since
// a character written there would scroll the whole screen.
static void writeAt(int column, const std::string& text) {
    screenGotoXY(column, doorState.screenRows);
    screenWriteText(text.substr(0, static_cast<size_t>(screenColumns - column)));
}

void doorUpdateStatus() {
    DoorState& d = doorState;
    int column = screenWhereX();
    int row = screenWhereY();
    hideCursor();
    screenSetWindow(1, 1, screenColumns, d.screenRows);
    int16_t foreground = d.localForeground;
    int16_t background = d.localBackground;
    setLocalForeground(d.statusForeground);
    setLocalBackground(d.statusBackground);
    if (d.statusRedraw) {
        screenGotoXY(1, d.screenRows);
        screenClearToEndOfLine();
        // Each field keeps to its columns: the centre from column 28 at the
        // earliest to 62, the name up to the blank before the centre.
        std::string centre = d.programName + " - Node " + std::to_string(d.nodeNumber);
        int centreColumn = std::max(statusCentreFirst, 40 - static_cast<int>(centre.size()) / 2);
        centre = outsideTextFit(centre, static_cast<size_t>(statusCentreLast - centreColumn + 1));
        writeAt(1, outsideTextFit(d.userFirstName + " " + d.userLastName, static_cast<size_t>(centreColumn - 2)));
        writeAt(centreColumn, centre);
        d.statusRedraw = false;
        if (d.filterAllow) writeAt(64, "F-OFF");
    }
    if (d.filterShown && !d.filterToggle && d.filterAllow) {
        writeAt(64, "F-OFF");
        d.filterShown = false;
    }
    if (!d.filterShown && d.filterToggle && d.filterAllow) {
        writeAt(64, "F-ON ");
        d.filterShown = true;
    }
    ElapsedTime elapsed = elapsedNow();
    int minutes = d.timeLimitMinutes + d.timeCredit - 1 - (60 * elapsed.hours + elapsed.minutes);
    writeAt(70, numberText(minutes) + ":" + numberText(60 - elapsed.seconds) + "   ");
    if (timeLimitReached()) endForTimeLimit();
    setLocalForeground(foreground);
    setLocalBackground(background);
    screenSetWindow(1, 1, screenColumns, d.screenRows - 1);
    screenGotoXY(column, row);
    showCursor();
    doorWatchStatus();
}
