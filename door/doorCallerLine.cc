/*
 * Turns local mode off when CLAYV_LINE is set or standard input and output are usable; it never
 * turns it on.
 */
#include "door/doorCallerLine.h"

#include "door/doorState.h"
#include "platform/callerLine.h"
#include "platform/environment.h"

void doorKeepCallerOnLine() {
    if (!doorState.localMode) return;
    bool lineNamed = !environmentValue("CLAYV_LINE").empty();
    if (lineNamed || lineStandardIoUsable()) doorState.localMode = false;
}
