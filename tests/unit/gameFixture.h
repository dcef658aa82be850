// Shared set-up for tests of the game on the platform test double and the
// real door runtime.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doorFixture.h"
#include "game/gameFlow.h"
#include "game/gameState.h"
#include "game/rankings.h"

// A remote caller on the line (as doorFixture leaves it), the More prompt off
// as the game keeps it, a fresh game state and an empty rankings table.
inline void resetGame() {
    resetRemoteDoor();
    doorState.morePromptOn = false;
    gameState = GameState{};
    clearRankings();
}

// RANKS.CLV's text of the entries: three lines each, as the game writes them.
inline std::string rankFile(const std::vector<RankEntry>& entries) {
    std::string text;
    for (const RankEntry& e : entries) text += std::to_string(e.score) + "\r\n" + e.name + "\r\n" + e.title + "\r\n";
    return text;
}

// Occurrences of text in what the caller was sent.
inline int countSent(const std::string& text) {
    int count = 0;
    for (size_t at = fake.lineOutput.find(text); at != std::string::npos; at = fake.lineOutput.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// Column (from 1) where text starts on a row of the local screen, 0 if absent.
inline int columnOf(int row, const std::string& text) {
    size_t at = screenRowText(row).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// From the key that answers a round's "Hit any key" to the start of its
// number line: the key wait's 20 ms, "Get ready..." 1500 ms, "Pull!" 500 ms.
constexpr int64_t lineStartAfterPrompt = ms(2020);
// Rounds are answered this far apart, more than the slowest round lasts.
constexpr int64_t promptGap = secs(10);

// The moment, from the start of the number line, in the middle of the pause
// that follows its n-th character.
constexpr int64_t afterCharacter(int n, int delayMs) { return ms(n * delayMs) + ms(delayMs) / 2; }

// One round's draws (direction: 1 starts at 1, 0 at 7; target 1-7; remark
// from 0) and the moment after the start of the line at which a key stops
// it (-1: no key).
struct RoundPlan {
    uint32_t direction;
    uint32_t target;
    int64_t stop;
    uint32_t remark;
};

// Queues the draws and keys for rounds answered from firstPrompt on, one
// promptGap apart; returns the next free moment.
inline int64_t planRounds(const std::vector<RoundPlan>& rounds, int64_t firstPrompt) {
    int64_t prompt = firstPrompt;
    for (const RoundPlan& round : rounds) {
        fakeQueueRandom({round.direction, round.target, round.remark});
        fakeKeyAt(prompt, 'k');
        if (round.stop >= 0) fakeKeyAt(prompt + lineStartAfterPrompt + round.stop, 's');
        prompt += promptGap;
    }
    return prompt;
}
