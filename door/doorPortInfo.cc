/*
 * Lists the caller's connection, name and access from doorState on the screen, then pauses. It
 * only reads the state, so the fields must be filled before the call.
 */
#include <string>

#include "door/doorDropFiles.h"
#include "door/doorState.h"
#include "platform/clock.h"
#include "platform/screen.h"

static void infoLine(const std::string& text) {
    screenWriteText(text);
    screenNewLine();
}

void doorShowPortInfo() {
    const DoorState& d = doorState;
    infoLine("");
    infoLine("Com port information");
    infoLine("    Baud rate: " + std::to_string(d.baudRate));
    // The label becomes a std::string first, because two plain character pointers cannot be added.
    infoLine(std::string("        Local: ") + (d.localMode ? "TRUE" : "FALSE"));
    infoLine("     Graphics: " + std::to_string(d.graphicsLevel));
    infoLine("    Time left: " + std::to_string(d.timeLimitMinutes));
    infoLine("     Com Port: " + std::to_string(d.comPort));
    infoLine("         User: " + d.userFirstName + " " + d.userLastName);
    infoLine(" Access level: " + std::to_string(d.accessLevel));
    infoLine("");
    // Blocks for a full second; no key shortens it.
    clockSleepMs(1000);
}
