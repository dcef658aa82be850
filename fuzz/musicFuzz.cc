// Music strings over any characters. The input is cut at every ^N (which
// ends a music sequence, so no string holds one) into strings of at most
// 252 characters, played one after the other so that the settings carry
// over. Every wait lies in 0 to 65535 ms, and one string waits at most two
// such waits per character: each character gives at most one sound, and a
// sound is its sounding time and its silence (a string of 252 characters
// thus at most 252 x 2 x 65535 ms).
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/music.h"
#include "fuzz/fuzzSupport.h"
#include "platform/fake/fakePlatform.h"
#include "platform/fake/fakeSpeaker.h"

static const size_t longestString = 252;
static const int64_t longestWaitMs = 65535;

static void playAndCheck(const std::string& text) {
    size_t first = fakeSpeaker.events.size();
    musicPlay(text);
    int64_t totalMs = 0;
    for (size_t i = first; i < fakeSpeaker.events.size(); ++i) {
        const FakeSpeakerEvent& event = fakeSpeaker.events[i];
        if (event.kind != FakeSpeakerKind::wait) continue;
        fuzzCheck(event.value >= 0 && event.value <= longestWaitMs, "every wait within 0..65535 ms");
        totalMs += event.value;
    }
    fuzzCheck(totalMs <= static_cast<int64_t>(text.size()) * 2 * longestWaitMs,
              "a string waits at most 2 x 65535 ms per character");
    fuzzCheck(!fakeSpeaker.events.empty() && fakeSpeaker.events.back().kind == FakeSpeakerKind::silence,
              "a string ends in silence");
    fakeSpeaker.events.clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetInput(data, size);
    fakeReset();
    musicReset();
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 14) {
            playAndCheck(text);
            text.clear();
        } else if (text.size() < longestString) {
            text += static_cast<char>(data[i]);
        }
    }
    playAndCheck(text);
    return 0;
}
