/*
 * Shows the sysop the current session on the local screen while the caller is asked to stand by.
 * The screen is saved before it is cleared and restored after a local key, so the two calls must
 * stay paired around the listing.
 */
#include <string>

#include "console/screenUtil.h"
#include "door/doorChat.h"
#include "door/doorOutput.h"
#include "door/doorState.h"
#include "door/doorSysop.h"
#include "platform/screen.h"

static void infoLine(const std::string& label, const std::string& value) {
    screenWriteText(label + value);
    screenNewLine();
}

void doorSystemInfo() {
    const DoorState& d = doorState;
    doorWriteLine("");
    doorWriteLine("Sysop using system, please stand-by....");
    saveLocalScreen();
    screenClearWindow();
    infoLine("", "");
    infoLine("- Current system information -", "");
    infoLine("", "");
    infoLine("    Baud rate: ", std::to_string(d.baudRate));
    infoLine("        Local: ", d.localMode ? "TRUE" : "FALSE");
    infoLine("     Graphics: ", std::to_string(d.graphicsLevel));
    // This is the limit as stored; the "Time-left" line further down is worked out at the moment
    // of display.
    infoLine("    Time left: ", std::to_string(d.timeLimitMinutes));
    infoLine("     Com Port: ", std::to_string(d.comPort));
    infoLine("         User: ", d.userFirstName + " " + d.userLastName);
    infoLine(" Access level: ", std::to_string(d.accessLevel));
    infoLine("  Time-credit: ", std::to_string(d.timeCredit));
    infoLine("    Time-left: ", std::to_string(doorMinutesLeft()));
    infoLine("  Node number: ", std::to_string(d.nodeNumber));
    infoLine("", "");
    screenWriteText("  - - - Hit any key - - - ");
    // A caller who hangs up during this wait ends the door here, and the restore below is then not
    // reached.
    doorLocalKey();
    restoreLocalScreen();
}
