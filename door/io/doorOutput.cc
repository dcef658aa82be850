#include "door/io/doorOutput.h"

#include "codec/pcColour.h"
#include "codec/screen.h"
#include "console/ansiLocal.h"
#include "door/io/doorIdle.h"
#include "door/io/doorInput.h"
#include "door/state/doorState.h"
#include "platform/callerLine.h"

static const size_t textLimit = 255;

static std::string withoutBells(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch != 7) out += ch;
    }
    return out;
}

// The local echo of a text: through the ANSI interpreter for an ANSI
// caller, else straight onto the local screen.
static void localEcho(const std::string& text) {
    const std::string& shown = doorState.quietMode ? withoutBells(text) : text;
    if (doorState.ansiLocal) {
        for (unsigned char ch : shown) ansiLocalPutChar(ch);
    } else {
        screenWriteText(shown);
    }
}

void doorWrite(const std::string& text) {
    std::string copy = doorCut(text, textLimit);
    if (!doorState.localMode) lineWriteText(copy);
    localEcho(copy);
}

void doorWriteLine(const std::string& text) {
    std::string copy = doorCut(text, textLimit);
    // The line end shares the 255-character limit of a text: of a
    // 254-character text only the CR is sent.
    if (!doorState.localMode) lineWriteText(doorCut(copy + "\r\n", textLimit));
    if (doorState.ansiLocal) {
        localEcho(doorCut(copy + "\r\n", textLimit));
    } else {
        localEcho(copy);
        screenNewLine();
    }
    ++doorState.linesSinceMore;
    if (doorState.linesSinceMore == 24) {
        doorState.linesSinceMore = 1;
        if (doorState.morePromptOn) doorMorePrompt();
    }
}

void doorBatchBegin() { lineBatchBegin(); }
void doorBatchEnd() { lineBatchEnd(); }

void doorMorePrompt() {
    doorWrite("<More>");
    DoorIdleWait wait = doorIdleStart();
    if (doorIdleTakeKey(wait) == 0) doorIdleEnd();
    doorWrite("\b\b\b\b\b\b");
    screenWriteText("      \b\b\b\b\b\b");
}

// Terminals of the xterm kind ignore the form feed; an ANSI caller gets the
// ANSI clear and cursor home after it as well.
static const char ansiClearScreen[] = "\x1b[2J\x1b[H";

void doorClearScreen() {
    if (!doorState.localMode) {
        // The form feed and the clear leave in one write.
        lineBatchBegin();
        lineWriteByte(12);
        if (doorState.ansiColors) lineWriteText(ansiClearScreen);
        lineBatchEnd();
    }
    screenClearWindow();
    doorState.linesSinceMore = 1;
}

void setLocalForeground(int colour) {
    if (doorState.colorMonitor) screenSetForeground(colour);
    doorState.localForeground = static_cast<int16_t>(colour);
}

void setLocalBackground(int colour) {
    if (doorState.colorMonitor) screenSetBackground(colour);
    doorState.localBackground = static_cast<int16_t>(colour);
}

void doorSetForeground(int colour) {
    if (!doorState.ansiColors) return;
    int mapped = doorState.foregroundRemap[colour & 15];
    setLocalForeground(mapped);
    if (doorState.localMode) return;
    // A bright colour goes as attribute 1 and its normal colour's code.
    const char* intensity = (mapped & 8) != 0 ? "\x1b[1;" : "\x1b[0;";
    lineWriteText(intensity + std::to_string(30 + ansiColourOfPc(mapped)) + "m");
}

void doorSetBackground(int colour) {
    if (!doorState.ansiColors) return;
    if (colour > 7) colour -= 8;
    int mapped = doorState.backgroundRemap[colour & 7];
    setLocalBackground(mapped);
    if (doorState.localMode) return;
    lineWriteText("\x1b[" + std::to_string(40 + ansiColourOfPc(mapped)) + "m");
}

void doorGotoXY(int column, int row) {
    screenGotoXY(column, row);
    if (!doorState.localMode) {
        lineWriteText("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f");
    }
}
