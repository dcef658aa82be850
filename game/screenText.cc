#include "game/screenText.h"

#include "door/io/doorIdle.h"
#include "door/io/doorInput.h"
#include "door/io/doorLineEdit.h"
#include "door/io/doorOutput.h"
#include "door/log/doorLog.h"
#include "door/watched/doorWatch.h"
#include "game/gameState.h"
#include "platform/clock.h"
#include "platform/exitChain.h"

static const int screenCentre = 40;
static const size_t longestCentred = 78;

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

// The idle end of one of the game's waits: the notice and the farewell.
[[noreturn]] static void idleEnd() {
    doorIdleEndNotice();
    sayGoodbye();
}

uint8_t waitKeyIdleGuarded() {
    DoorIdleWait wait = doorIdleStart();
    doorDropTypedAhead();
    uint8_t key = doorIdleTakeKey(wait);
    if (key == 0) idleEnd();
    return key;
}

std::string readLineIdleGuarded() {
    DoorLineEdit edit = doorLineEditStart();
    while (!edit.done) {
        // Each key starts the idle time afresh; keys typed ahead are taken.
        DoorIdleWait wait = doorIdleStart();
        uint8_t key = doorIdleTakeKey(wait);
        if (key == 0) idleEnd();
        doorLineEditTake(edit, key);
    }
    return doorLineEditFinish(edit);
}

void hitAnyKey() {
    doorBatchBegin();
    writeBlankLines(1);
    writeCentred("Hit any key");
    doorBatchEnd();
    waitKeyIdleGuarded();
    writeBlankLines(1);
}

void sayGoodbye() {
    doorSetActivity("farewell");
    doorLogEndsBy("farewell");
    // The end sends the batch: the farewell leaves in one write.
    doorBatchBegin();
    doorClearScreen();
    writeBlankLines(5);
    writeCentred("Thanks for playing Clayvorantis " + gameState.playerName);
    writeBlankLines(2);
    exitProgram(0);
}
