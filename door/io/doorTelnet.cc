/*
 * Switches telnet handling off for one host software and logs when the line has dropped it by
 * itself.
 */
#include "door/io/doorTelnet.h"

#include "codec/textUtil.h"
#include "door/log/doorLog.h"
#include "door/state/doorState.h"
#include "platform/callerLine.h"

void doorTelnetForHost(const std::string& software) {
    // Only a match at position 0 counts, in either letter case.
    if (upperCase(software).rfind("SYNCHRONET", 0) == 0) doorState.telnetOn = false;
}

void doorTelnetNoteDropped() {
    if (lineTelnetDropped()) {
        doorLogEvent("the caller's line carries no telnet (a byte 255 came before one that is no telnet command): "
                     "the bytes pass as they are from now on");
    }
}
