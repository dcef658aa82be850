/*
 * Prints the caller and connection fields of doorState without changing them, so it shows what the
 * drop file and the start-up steps before it left there.
 */
#include <string>

#include "codec/screen.h"
#include "door/startup/doorPortInfo.h"
#include "door/state/doorLocal.h"
#include "door/state/doorState.h"
#include "platform/clock.h"

void doorShowPortInfo() {
    const DoorState& d = doorState;
    doorLocalLine("");
    doorLocalLine("Com port information");
    doorLocalLine("    Baud rate: " + std::to_string(d.baudRate));
    doorLocalLine(std::string("        Local: ") + (d.localMode ? "TRUE" : "FALSE"));
    doorLocalLine("     Graphics: " + std::to_string(d.graphicsLevel));
    doorLocalLine("    Time left: " + std::to_string(d.timeLimitMinutes));
    doorLocalLine("     Com Port: " + std::to_string(d.comPort));
    doorLocalLine("         User: " + d.userFirstName + " " + d.userLastName);
    doorLocalLine(" Access level: " + std::to_string(d.accessLevel));
    doorLocalLine("");
    // Start-up waits here, so the summary stays readable before later steps write more.
    clockSleepMs(1000);
}
