/*
 * Prepares shared door, platform and screen state for a fuzz run and tests it afterwards. The
 * checks read the globals doorState and localScreen directly, so they judge whatever the code run
 * before them left there. A target therefore resets first, runs its piece, then calls them.
 */
#include "fuzz/fuzzSupport.h"

#include "codec/screen.h"
#include "console/ansiLocal.h"
#include "door/state/doorState.h"
#include "platform/fake/fakePlatform.h"
#include "tests/remoteDoor.h"

void fuzzStartRemoteDoor() { resetRemoteDoor(); }

static void putText(const std::string& text) {
    for (unsigned char ch : text) ansiLocalPutChar(ch);
}

void fuzzResetAnsi() {
    fakeReset();
    ansiDriverStartup();
    // ESC and a letter abandon whatever sequence was open and clear bold and
    // blink; then colour 0 as at start, and (1, 1) as the saved position.
    putText("\x1bx\x1b[30m\x1b[1;1H\x1b[s");
    // Comes last, so that anything the start-up or the sequences put on the fake platform is gone
    // before the target's own input runs.
    fakeReset();
}

void fuzzCheckDoorFields() {
    const DoorState& d = doorState;
    fuzzCheck(d.userFirstName.size() <= doorNameWidth, "userFirstName within 30");
    fuzzCheck(d.userLastName.size() <= doorNameWidth, "userLastName within 30");
    fuzzCheck(d.sysopFirstName.size() <= doorNameWidth, "sysopFirstName within 30");
    fuzzCheck(d.sysopLastName.size() <= doorNameWidth, "sysopLastName within 30");
    fuzzCheck(d.bbsName.size() <= doorBbsNameWidth, "bbsName within 70");
    fuzzCheck(d.programName.size() <= doorProgramNameWidth, "programName within 60");
    // programName and stackedInput are held to a width only; the control-byte scan below leaves
    // them out.
    fuzzCheck(d.stackedInput.size() <= doorTextWidth, "stackedInput within 255");
    // What the readers keep of outside text carries no control byte.
    for (const std::string* text : {&d.userFirstName, &d.userLastName, &d.sysopFirstName, &d.sysopLastName,
                                    &d.bbsName}) {
        for (unsigned char ch : *text) fuzzCheck(ch >= 32 && ch != 127, "no control byte in a name or text");
    }
    fuzzCheck(d.timeLimitMinutes >= 0 && d.timeLimitMinutes <= 32767, "minutes within 0 to 32767");
}

void fuzzCheckCursor() {
    const Screen& s = localScreen;
    fuzzCheck(s.rows == 25 || s.rows == 43, "screen of 25 or 43 rows");
    fuzzCheck(s.windowLeft >= 1 && s.windowLeft <= s.windowRight && s.windowRight <= screenColumns,
              "window columns inside the screen");
    fuzzCheck(s.windowTop >= 1 && s.windowTop <= s.windowBottom && s.windowBottom <= s.rows,
              "window rows inside the screen");
    // Both window edges count as inside: with columns 10 to 20 the cursor may stand on 10 or 20,
    // but 21 fails.
    fuzzCheck(s.cursorColumn >= s.windowLeft && s.cursorColumn <= s.windowRight,
              "cursor column inside the window");
    fuzzCheck(s.cursorRow >= s.windowTop && s.cursorRow <= s.windowBottom, "cursor row inside the window");
}
