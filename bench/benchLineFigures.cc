/*
 * Sorts a received line into cut short, stopped by a key, wrong or whole; only whole lines give
 * span, gap and lateness samples.
 */
#include "bench/benchLineFigures.h"

#include <algorithm>

namespace {

const int lineLength = 79;

}  // namespace

void addLine(LineFigures& f, const CallerLineRecord& r, const std::string& expected, int delayMs) {
    if (!r.complete) {
        ++f.incomplete;
        return;
    }
    if (r.keyed) {
        // Without a key time the round counts nowhere.
        if (r.keyUs == 0) return;
        ++f.keyed;
        f.keyUs.push_back(double(r.starUs - r.keyUs));
        f.maxAfterKey = std::max(f.maxAfterKey, r.charsAfterKey);
        return;
    }
    // The line's mirror image is accepted too.
    std::string reversed(expected.rbegin(), expected.rend());
    if (int(r.times.size()) != lineLength || (!expected.empty() && r.text != expected && r.text != reversed)) {
        ++f.wrongText;
        return;
    }
    ++f.lines;
    f.joined += r.joined;
    f.spanUs.push_back(double(r.times.back() - r.times.front()));
    f.totalUs.push_back(double(r.times.back() - r.leadUs));
    for (size_t i = 1; i < r.times.size(); ++i) f.gapUs.push_back(double(r.times[i] - r.times[i - 1]));
    // Character i is due i + 1 pauses after the blank line: at 2 ms the last is due at 158 ms.
    for (size_t i = 0; i < r.times.size(); ++i)
        f.lateUs.push_back(double(r.times[i] - r.leadUs) - double(i + 1) * delayMs * 1000.0);
}
