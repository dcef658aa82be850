// The number line's pace on a platform where writing to the caller and
// drawing the local screen take time and the system wakes late: every
// character keeps its own absolute moment.
#include "game/shootingRound.h"

#include "gameFixture.h"

namespace {

struct PaceCase {
    const char* name;
    int delayMs;
    int64_t lineWriteMicros, lineByteMicros;
    int64_t flushMicros, flushByteMicros;
    int64_t wakeLateMicros;
};

const PaceCase paceCases[] = {
    {"a slow line at 2 ms", 2, 300, 0, 0, 0, 0},
    {"a line and a terminal that take time", 2, 150, 10, 300, 2, 0},
    {"a system that wakes late", 2, 200, 0, 100, 0, 150},
    {"a write of most of the pause", 2, 1500, 0, 0, 0, 0},
    {"the first levels' pace", 42, 1000, 0, 5000, 10, 500},
};

// When each character of one number line reached the caller, and when the
// line began: the end of the write of the blank line just before it.
struct LineTimes {
    int64_t start;
    std::vector<int64_t> characters;
};

std::vector<LineTimes> numberLinesSent() {
    const std::string before = "\x1b[13;1f \r\n";
    std::vector<LineTimes> lines;
    for (size_t at = fake.lineOutput.find(before); at != std::string::npos;
         at = fake.lineOutput.find(before, at + 1)) {
        size_t first = at + before.size();
        // The same move and blank line put the "->" in front of the line.
        if (fake.lineOutput.compare(first, 2, "->") == 0) continue;
        LineTimes line{fake.lineOutputMicros[first - 1], {}};
        for (size_t i = first; i < fake.lineOutput.size() && fake.lineOutput[i] != '*'; ++i) {
            line.characters.push_back(fake.lineOutputMicros[i]);
        }
        lines.push_back(line);
    }
    return lines;
}

// Plays a level of five rounds with no key on the line, so every line is
// drawn whole, on a platform of the case's costs.
std::vector<LineTimes> playLevel(const PaceCase& c) {
    resetGame();
    gameState.level = 1;
    gameState.charDelayMs = static_cast<int16_t>(c.delayMs);
    fake.lineWriteMicros = c.lineWriteMicros;
    fake.lineByteMicros = c.lineByteMicros;
    fake.flushMicros = c.flushMicros;
    fake.flushByteMicros = c.flushByteMicros;
    fake.wakeLateMicros = c.wakeLateMicros;
    planRounds({{1, 1, -1, 0}, {0, 1, -1, 0}, {1, 1, -1, 0}, {0, 1, -1, 0}, {1, 1, -1, 0}}, secs(10));
    playLevelRounds();
    std::vector<LineTimes> lines = numberLinesSent();
    EXPECT_EQ(lines.size(), 5u);
    for (const LineTimes& line : lines) EXPECT_EQ(line.characters.size(), 79u);
    return lines;
}

// What one character's write costs, and the lateness a correct line may show:
// that write, and the system's late wake-up.
int64_t writeCost(const PaceCase& c) { return c.lineWriteMicros + c.lineByteMicros; }
int64_t allowedLateness(const PaceCase& c) { return writeCost(c) + c.wakeLateMicros; }

TEST(GamePace, TheLineDoesNotDriftWhenWritingTakesTime) {
    for (const PaceCase& c : paceCases) {
        SCOPED_TRACE(c.name);
        for (const LineTimes& line : playLevel(c)) {
            if (line.characters.size() != 79) continue;
            int64_t span = line.characters.back() - line.characters.front();
            int64_t due = 78 * ms(c.delayMs);
            EXPECT_LE(span, due + allowedLateness(c));
            EXPECT_GE(span, due - allowedLateness(c));
        }
    }
}

TEST(GamePace, NoCharacterIsLateByMoreThanItsWrite) {
    for (const PaceCase& c : paceCases) {
        SCOPED_TRACE(c.name);
        for (const LineTimes& line : playLevel(c)) {
            for (size_t k = 0; k < line.characters.size(); ++k) {
                int64_t due = line.start + static_cast<int64_t>(k + 1) * ms(c.delayMs);
                int64_t lateness = line.characters[k] - due;
                EXPECT_GE(lateness, 0) << "character " << k + 1;
                EXPECT_LE(lateness, allowedLateness(c)) << "character " << k + 1;
                if (lateness > allowedLateness(c)) break;
            }
        }
    }
}

// The writes to the caller, each as the bytes it carried.
std::vector<std::string> writesSent() {
    std::vector<std::string> writes;
    size_t at = 0;
    for (int size : fake.lineWriteSizes) {
        writes.push_back(fake.lineOutput.substr(at, static_cast<size_t>(size)));
        at += static_cast<size_t>(size);
    }
    return writes;
}

// A round's screen leaves in one write and its remark in another, while
// each character of the number line is a write of its own at its own moment,
// made with no batch open.
TEST(GamePace, ScreensLeaveInOneWriteAndTheLineACharacterAtATime) {
    const PaceCase& c = paceCases[0];
    std::vector<LineTimes> lines = playLevel(c);
    std::vector<std::string> writes = writesSent();
    int headers = 0;
    for (const std::string& write : writes) {
        if (write.empty() || write[0] != '\x0c') continue;
        ++headers;
        EXPECT_NE(write.find(" Level: 1\r\n"), std::string::npos);
        // The header, the move and the round's prompt leave together.
        EXPECT_NE(write.find("->\x1b[6;1f"), std::string::npos) << "the header and the prompt are one write";
        EXPECT_NE(write.find("Hit any key"), std::string::npos) << "the header and the prompt are one write";
    }
    EXPECT_EQ(headers, 5);
    // Where each number line begins: after the move and the blank line
    // that do not put the "->" in front of it.
    const std::string before = "\x1b[13;1f \r\n";
    std::vector<size_t> starts;
    for (size_t at = fake.lineOutput.find(before); at != std::string::npos; at = fake.lineOutput.find(before, at + 1)) {
        if (fake.lineOutput.compare(at + before.size(), 2, "->") != 0) starts.push_back(at + before.size());
    }
    ASSERT_EQ(starts.size(), 5u);
    size_t at = 0, characters = 0;
    for (const std::string& write : writes) {
        for (size_t start : starts) {
            if (at < start || at >= start + 79) continue;
            EXPECT_EQ(write.size(), 1u) << "at " << at;
            // A batch would hold the character until the next wait: the
            // line's characters are written with none open.
            EXPECT_FALSE(fake.lineOutputBatched[at]) << "a batch was open at " << at;
            ++characters;
        }
        at += write.size();
    }
    EXPECT_EQ(characters, 5u * 79u);
    for (const LineTimes& line : lines) {
        for (size_t i = 1; i < line.characters.size(); ++i) {
            EXPECT_GE(line.characters[i] - line.characters[i - 1], ms(c.delayMs) - writeCost(c)) << "character " << i + 1;
        }
    }
}

}  // namespace
