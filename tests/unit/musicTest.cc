#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/music.h"
#include "platform/fake/fakePlatform.h"
#include "platform/fake/fakeSpeaker.h"

namespace {

// One sound as the speaker heard it: tone, wait, silence, wait.
struct Heard {
    int hz;
    int soundingMs;
    int silentMs;
    bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& heard, std::ostream* out) {
    *out << "{" << heard.hz << " Hz, " << heard.soundingMs << " ms, " << heard.silentMs << " ms}";
}

// Plays the string and reads the speaker's calls back as sounds; a string
// always ends by stopping the tone.
std::vector<Heard> play(const std::string& text) {
    fakeSpeakerReset();
    musicPlay(text);
    const std::vector<FakeSpeakerEvent>& events = fakeSpeaker.events;
    std::vector<Heard> heard;
    size_t i = 0;
    while (i + 4 <= events.size() && events[i].kind == FakeSpeakerKind::tone) {
        EXPECT_EQ(events[i + 1].kind, FakeSpeakerKind::wait) << "event " << i + 1;
        EXPECT_EQ(events[i + 2].kind, FakeSpeakerKind::silence) << "event " << i + 2;
        EXPECT_EQ(events[i + 3].kind, FakeSpeakerKind::wait) << "event " << i + 3;
        heard.push_back({events[i].value, events[i + 1].value, events[i + 3].value});
        i += 4;
    }
    EXPECT_EQ(i + 1, events.size()) << "a sound cut short, or no final stop";
    if (i < events.size()) {
        EXPECT_EQ(events[i].kind, FakeSpeakerKind::silence);
    }
    return heard;
}

class MusicTest : public ::testing::Test {
protected:
    // The settings persist from string to string by design; every test starts
    // from the defaults.
    void SetUp() override {
        fakeReset();
        musicReset();
    }
};

struct MusicCase {
    const char* text;
    std::vector<Heard> heard;
};

// At the defaults (octave 4, L4, T120, MN) a quarter note is 500 ms: 437
// sounding and 62 silent.
const MusicCase musicCases[] = {
    {"C", {{1048, 437, 62}}},
    {"A", {{1760, 437, 62}}},
    {"C#", {{1112, 437, 62}}},
    {"C+", {{1112, 437, 62}}},
    {"D-", {{1112, 437, 62}}},
    {"cdE", {{1048, 437, 62}, {1176, 437, 62}, {1320, 437, 62}}},
    {"C8.", {{1048, 327, 31}}},
    {"C..", {{1048, 983, 62}}},
    {"T60L2E", {{1320, 1750, 250}}},
    {"t60l2e", {{1320, 1750, 250}}},
    {"L8C", {{1048, 218, 31}}},
    {"P4", {{0, 0, 500}}},
    {"P0 P P65", {{0, 0, 2000}, {0, 0, 2000}, {0, 0, 31}}},
    {"P40000", {{0, 0, 2000}}},  // the number wraps below zero: P1
    {"N0", {{0, 0, 437}}},
    {"N", {{0, 0, 437}}},
    {"N49", {{1048, 437, 62}}},
    {"N84", {{7904, 437, 62}}},
    {"C8N85", {{1048, 218, 31}, {1048, 218, 31}}},
    {"PN85", {{0, 0, 2000}, {0, 0, 2000}}},
    {"CN40000", {{1048, 437, 62}, {1048, 437, 62}}},
    {"OC", {}},
    {"O9C", {{1048, 437, 62}}},
    {"O2C", {{262, 437, 62}}},
    {"O0C-", {{0, 437, 62}}},
    {"O0<C", {{65, 437, 62}}},
    {"O6>C", {{4192, 437, 62}}},
    {"O6B", {{7904, 437, 62}}},
    {"O3>C<<C", {{1048, 437, 62}, {262, 437, 62}}},
    {"L0C LC", {{1048, 437, 62}, {1048, 437, 62}}},
    {"MLC", {{1048, 500, 0}}},
    {"MSC", {{1048, 375, 125}}},
    {"MSMnC", {{1048, 375, 125}}},  // the letter after M is not upper-cased
    {"MSMNC", {{1048, 437, 62}}},
    {"MFMBC", {{1048, 437, 62}}},
    {"C;x9 C", {{1048, 437, 62}, {1048, 437, 62}}},
    {"T1L1C", {{1048, 65535, 30000}}},  // 210000 ms is more than a 16-bit count
    {"", {}},
    // Values that would divide by zero or leave the table.
    {"T0C TC", {{1048, 437, 62}, {1048, 437, 62}}},
    {"C0D", {{1048, 437, 62}, {1176, 437, 62}}},
    {"O6B#A", {{7904, 437, 62}, {7040, 437, 62}}},
    {"O6B+", {{7904, 437, 62}}},
    {"N99C", {{0, 0, 0}, {1048, 437, 62}}},
};

TEST_F(MusicTest, PlaysEachStringAsTheSpeakerHearsIt) {
    for (const MusicCase& c : musicCases) {
        musicReset();
        EXPECT_EQ(play(c.text), c.heard) << "string \"" << c.text << "\"";
    }
}

TEST_F(MusicTest, SettingsCarryOverToTheNextStringUntilReset) {
    play("T60 O2 MS L2");
    EXPECT_EQ(play("E"), (std::vector<Heard>{{330, 1500, 500}}));
    musicReset();
    EXPECT_EQ(play("E"), (std::vector<Heard>{{1320, 437, 62}}));
}

TEST_F(MusicTest, NoteRepeatedByNStaysWithinItsOwnString) {
    play("C");
    EXPECT_EQ(play("N85"), (std::vector<Heard>{{0, 0, 0}}));
}

TEST_F(MusicTest, WaitsTakeTheirTimeOnTheClock) {
    play("C8. P4");
    EXPECT_EQ(fake.nowMicros, (327 + 31 + 0 + 500) * 1000LL);
}

}  // namespace
