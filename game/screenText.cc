#include "game/screenText.h"

#include "door/doorConsole.h"
#include "door/doorInput.h"
#include "door/doorLog.h"
#include "door/doorOutput.h"
#include "game/gameFlow.h"
#include "platform/clock.h"

static const int screenCentre = 40;
static const size_t longestCentred = 78;
static const int32_t idleWarningHundredths = 18000;
static const int32_t idleEndingHundredths = 30000;
static const int32_t dayHundredths = 8640000;
static const int64_t microsPerHundredth = 10000;

void writeBlankLines(int n) {
    for (int i = 0; i < n; ++i) doorWriteLine(" ");
}

void writeCentred(const std::string& text) {
    // The indent goes out with the text in one write: a busy host gets one
    // packet, not one for every space.
    std::string indent;
    if (text.size() <= longestCentred) indent.assign(size_t(screenCentre - static_cast<int>(text.size() / 2)), ' ');
    doorWriteLine(indent + text);
}

int32_t clockHundredths() {
    TimeOfDay now;
    clockTimeOfDay(now);
    return now.hour * 360000 + now.minute * 6000 + now.second * 100 + now.hundredths;
}

// Time passed since start; a wait that runs past midnight keeps counting.
static int32_t hundredthsSince(int32_t start) {
    int32_t elapsed = clockHundredths() - start;
    if (elapsed < 0) elapsed += dayHundredths;
    return elapsed;
}

uint8_t waitKeyIdleGuarded() {
    int32_t start = clockHundredths();
    bool warned = false;
    while (doorKeyPressed()) doorGetKey();
    for (;;) {
        if (doorKeyPressed()) break;
        int32_t elapsed = hundredthsSince(start);
        if (elapsed > idleWarningHundredths && !warned) {
            doorWriteLine("Warning - you have been idle for 3 minutes.");
            warned = true;
        }
        if (elapsed > idleEndingHundredths) {
            doorLogEndsBy("idle too long");
            doorWriteLine("You have been idle for too long.  Ending program...");
            sayGoodbye();
        }
        // Sleep until a key comes or the next limit falls due.
        int32_t due = (warned ? idleEndingHundredths : idleWarningHundredths) + 1;
        doorSleepUntilInput(clockMicros() + (due - elapsed) * microsPerHundredth);
    }
    return doorGetKey();
}

void hitAnyKey() {
    writeBlankLines(1);
    writeCentred("Hit any key");
    waitKeyIdleGuarded();
    writeBlankLines(1);
}
