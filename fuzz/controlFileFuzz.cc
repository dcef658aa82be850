// The control-file reader on any file contents: settings, or a fault that
// names a line of the file whose value its keyword does not take; the names
// within their widths and free of control bytes, the numbers within the
// ranges their keywords allow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/controlFile.h"
#include "fuzz/fuzzCheck.h"

static void checkText(const std::string& text, size_t width, const char* invariant) {
    fuzzCheck(text.size() <= width, invariant);
    for (unsigned char ch : text) fuzzCheck(ch >= 32 && ch != 127, "no control byte in a name");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    ControlSettings s;
    ControlFault fault;
    if (!controlFileParse(std::string(reinterpret_cast<const char*>(data), size), s, fault)) {
        fuzzCheck(fault.line >= 1 && static_cast<size_t>(fault.line) <= size, "the fault names a line of the file");
        fuzzCheck(fault.text.size() <= 255 && !fault.text.empty(), "the fault's line as read");
        return 0;
    }
    checkText(s.sysopFirstName, dropNameWidth, "sysop's first name within 30");
    checkText(s.sysopLastName, dropNameWidth, "sysop's last name within 30");
    checkText(s.bbsName, dropBbsNameWidth, "BBS name within 70");
    fuzzCheck(s.stallSeconds >= 0 && s.stallSeconds <= 86400, "stall within a day");
    fuzzCheck(s.idleWarnMinutes >= 0 && s.idleEndMinutes >= 1, "idle limits within their ranges");
    for (uint8_t colour : s.foregroundRemap) fuzzCheck(colour <= 15, "foreground remap 0 to 15");
    for (uint8_t colour : s.backgroundRemap) fuzzCheck(colour <= 7, "background remap 0 to 7");
    fuzzCheck(s.rankingsReset <= resetMonthly && s.hallOfFameShown <= hallOfFameInIntro, "choices from their lists");
    return 0;
}
