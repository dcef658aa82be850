/*
 * Shows the sysop the door's state on the local screen and holds there until a local key, while
 * the caller has a stand-by line. The screen and the activity are put back in the reverse order of
 * their taking.
 */
#include "door/io/doorSystemInfo.h"

#include <string>

#include "codec/screen.h"
#include "console/screenUtil.h"
#include "door/io/doorOutput.h"
#include "door/io/doorSysop.h"
#include "door/state/doorLocal.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"

void doorSystemInfo() {
    const DoorState& d = doorState;
    DoorActivity before = doorSysopScreenBegin("sysop's information screen");
    doorWriteLine("");
    doorWriteLine("Sysop using system, please stand-by....");
    saveLocalScreen();
    screenClearWindow();
    doorLocalLine("");
    doorLocalLine("- Current system information -");
    doorLocalLine("");
    doorLocalLine(std::string("    Baud rate: ") + std::to_string(d.baudRate));
    doorLocalLine(std::string("        Local: ") + (d.localMode ? "TRUE" : "FALSE"));
    doorLocalLine(std::string("     Graphics: ") + std::to_string(d.graphicsLevel));
    // The limit alone; the Time-left row below also counts credit and elapsed time: limit 60,
    // credit 4 and 10 whole minutes gone give 54.
    doorLocalLine(std::string("    Time left: ") + std::to_string(d.timeLimitMinutes));
    doorLocalLine(std::string("     Com Port: ") + std::to_string(d.comPort));
    doorLocalLine(std::string("         User: ") + d.userFirstName + " " + d.userLastName);
    doorLocalLine(std::string(" Access level: ") + std::to_string(d.accessLevel));
    doorLocalLine(std::string("  Time-credit: ") + std::to_string(d.timeCredit));
    doorLocalLine(std::string("    Time-left: ") + std::to_string(doorMinutesLeft()));
    doorLocalLine(std::string("  Node number: ") + std::to_string(d.nodeNumber));
    doorLocalLine("");
    screenWriteText("  - - - Hit any key - - - ");
    // A caller who hangs up during this wait ends the program, so the two restoring calls below
    // are not reached.
    doorLocalKey();
    restoreLocalScreen();
    doorSysopScreenEnd(before);
}
