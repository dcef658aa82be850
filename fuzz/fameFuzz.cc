// The FAME.CLV reader on any bytes: a hall of fame, or a fault that names a
// line of the file and leaves the hall empty; at most ten players in each
// period, and no control byte in a day, a name or a title.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/rankText.h"
#include "fuzz/fuzzCheck.h"

static void checkText(const std::string& text) {
    fuzzCheck(text.size() <= 255, "texts at most 255");
    for (char ch : text) fuzzCheck(static_cast<unsigned char>(ch) >= 32 && ch != 127, "no control byte in a text");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    HallOfFame fame;
    RankTextFault fault;
    if (!fameTextParse(std::string(reinterpret_cast<const char*>(data), size), fame, fault)) {
        fuzzCheck(fault.line >= 2 && !fault.problem.empty(), "the fault names a line after the first");
        fuzzCheck(fame.periodStart.empty() && fame.periods.empty(), "a fault leaves the hall empty");
        return 0;
    }
    checkText(fame.periodStart);
    for (const HallOfFamePeriod& period : fame.periods) {
        checkText(period.closedOn);
        fuzzCheck(period.top.size() <= static_cast<size_t>(hallOfFameTopCount), "at most ten players a period");
        for (const RankEntry& entry : period.top) {
            checkText(entry.name);
            checkText(entry.title);
        }
    }
    return 0;
}
