// The local ANSI interpreter over any characters, one at a time: after every
// character the cursor is inside the text window and the 80 x 25 screen.
// The first byte chooses the window: the whole screen, the door's window
// above the status line, or one given by the next four bytes (left, top,
// right, bottom; an impossible one leaves the whole screen).
#include <cstddef>
#include <cstdint>

#include "codec/screen.h"
#include "console/ansiLocal.h"
#include "fuzz/fuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzSetInput(data, size);
    fuzzResetAnsi();
    size_t start = 1;
    switch (data[0] % 3) {
    case 0:
        break;
    case 1:
        screenSetWindow(1, 1, screenColumns, 24);
        break;
    default:
        if (size < 5) return 0;
        screenSetWindow(data[1] % 81, data[2] % 26, data[3] % 81, data[4] % 26);
        start = 5;
        break;
    }
    for (size_t i = start; i < size; ++i) {
        ansiLocalPutChar(data[i]);
        fuzzCheck(localScreen.rows == 25, "the screen keeps 25 rows");
        fuzzCheckCursor();
    }
    return 0;
}
