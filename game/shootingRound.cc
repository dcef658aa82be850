#include "game/shootingRound.h"

#include <cmath>
#include <cstdint>

#include "codec/textUtil.h"
#include "door/io/doorInput.h"
#include "door/io/doorOutput.h"
#include "door/watched/doorWatch.h"
#include "game/gameState.h"
#include "game/numberLines.h"
#include "game/screenText.h"
#include "platform/clock.h"
#include "platform/random.h"

static const int lineLength = 79;
// The most a round can add, so five rounds add between 0 and 35.
static const int maxDistance = 7;

static const char* const hitRemarks[] = {"You blew it to bits!!!!", "Nothing left of that one!!!!",
                                         "Damn good shot!!!!", "You're ready for duck season!!!!"};
static const char* const nearRemarks[] = {"You got most of it!!", "What a shot!!", "Almost a bulls eye!!"};
static const char* const halfRemarks[] = {"You blasted about half of it!", "I saw a chunk fly off!",
                                          "Broke off a nice piece!"};
static const char* const nipRemarks[] = {"Just nipped it.", "I saw a piece fly off.", "I think you nipped it."};
static const char* const missRemarks[] = {"You missed it.",        "Not even close!",
                                          "Keep trying.",          "Didn't even touch it!",
                                          "You can do better than that.", "The Vurevor Ovoro is laughing at you."};

// Keeps a list together with its length, since the pointer alone does not carry it. The lengths in
// remarksFor are written by hand and must follow a change to the arrays.
struct RemarkList {
    const char* const* remarks;
    int size;
};

static RemarkList remarksFor(int distance) {
    switch (distance) {
    case 0: return {hitRemarks, 4};
    case 1: return {nearRemarks, 3};
    case 2: return {halfRemarks, 3};
    case 3: return {nipRemarks, 3};
    default: return {missRemarks, 6};
    }
}


// Both ends are included: 0 to 7 asks for a number below 8. high must not be less than low.
int randomBetween(int low, int high) {
    return low + static_cast<int>(randomBelow(static_cast<uint32_t>(high - low + 1)));
}

int shotDistance(int a, int b) { return a > b ? a - b : b - a; }

// Exact up to 10 to the 27th, as far as long double holds powers of ten.
static long double powerOfTen(int n) {
    long double power = 1;
    for (int i = 0; i < n; ++i) power *= 10;
    return power;
}

// Writes a sign or a space, one digit, a point, ten more digits and an exponent of at least two
// digits: 2.5 becomes " 2.5000000000E+00". The value is scaled to an 11-digit whole number, whose
// digits are then split around the point. x must be finite.
std::string formatAverage(double x) {
    std::string text(1, x < 0 ? '-' : ' ');
    long double magnitude = std::fabs(static_cast<long double>(x));
    uint64_t digits = 0;  // the 11 significant digits
    int exponent = 0;
    if (magnitude != 0) {
        const long double lowest = 1e10L, beyond = 1e11L;
        exponent = static_cast<int>(std::floor(std::log10(magnitude)));
        long double scaled = 0;
        // log10 can miss by one next to a power of ten; the scaled value
        // must have exactly 11 digits before the point.
        for (int attempt = 0; attempt < 3; ++attempt) {
            int shift = 10 - exponent;
            // powerOfTen returns 1 for a negative count, so large values, whose shift is negative,
            // are divided instead.
            scaled = shift >= 0 ? magnitude * powerOfTen(shift) : magnitude / powerOfTen(-shift);
            if (scaled < lowest) {
                --exponent;
            } else if (scaled >= beyond) {
                ++exponent;
            } else {
                break;
            }
        }
        // Halves go up (printf would take an exact half to the even digit).
        long double rounded = std::floor(scaled + 0.5L);
        // Rounding can add a twelfth digit: 99999999999.7 becomes 100000000000, which is cut to
        // 10000000000 with the exponent one higher.
        if (rounded >= beyond) {
            rounded /= 10;
            ++exponent;
        }
        digits = static_cast<uint64_t>(rounded);
    }
    std::string mantissa = std::to_string(digits);
    // Zero skips the scaling and would print as a single digit; eleven zeros give "
    // 0.0000000000E+00".
    if (digits == 0) mantissa = std::string(11, '0');
    text += mantissa[0];
    text += '.';
    text += mantissa.substr(1);
    text += 'E';
    text += exponent < 0 ? '-' : '+';
    int shown = exponent < 0 ? -exponent : exponent;
    if (shown < 10) text += '0';
    text += std::to_string(shown);
    return text;
}

static void showRoundHeader(int round, int target, bool fromOne) {
    const GameState& g = gameState;
    doorBatchBegin();
    doorClearScreen();
    writeBlankLines(1);
    doorWriteLine(" Level: " + numberText(g.level));
    doorWriteLine(" Round: " + numberText(round));
    doorWriteLine(" Target: " + numberText(target));
    doorWriteLine(fromOne ? " Starting at 1" : " Starting at 7");
    doorGotoXY(20, 2);
    doorWriteLine("Total Score:  " + numberText(g.totalScore));
    doorGotoXY(20, 3);
    int shotsSoFar = round > 1 ? round - 1 : 1;
    doorWriteLine("Current Avg: " + formatAverage(static_cast<double>(g.levelScoreSum) / shotsSoFar));
    writeBlankLines(3);
    doorGotoXY(1, 11);
    writeBlankLines(1);
    doorWriteLine(numberRuler);
    doorGotoXY(1, 13);
    writeBlankLines(1);
    doorWrite("->");
    doorBatchEnd();
}

// Draws the line one character per charDelayMs until a key is seen or the
// line runs out; returns the position p at that moment. Each character is
// a write of its own at its moment: the line is never written in a batch.
static int drawNumberLine(const std::string& line, bool fromOne) {
    const int step = fromOne ? 1 : -1;
    const int64_t paceMicros = static_cast<int64_t>(gameState.charDelayMs) * 1000;
    std::string cell(1, ' ');
    int p = fromOne ? 0 : lineLength + 1;
    doorDropTypedAhead();
    // Each character has its own deadline, so the time spent writing does
    // not add up over the line.
    int64_t deadline = clockMicros();
    bool stopped = false;
    do {
        deadline += paceMicros;
        clockPauseUntil(deadline);
        p += step;
        if (p <= 0 || p > lineLength || doorKeyPressed()) {
            stopped = true;
        } else {
            cell[0] = line[p - 1];
            doorWrite(cell);
        }
    } while (!stopped && !doorKeyPressed());
    return p;
}

static void playRound(int round, const std::string& line) {
    bool fromOne = randomBetween(0, 1) == 1;
    int target = 0;
    while (target <= 0) target = randomBetween(0, 7);
    doorSetActivity("level " + numberText(gameState.level) + ", round " + numberText(round));
    // The header and the move leave with the prompt (the key's wait sends
    // the batch so far), and the blank line after the key with "Get
    // ready..." at the batch's end.
    doorBatchBegin();
    showRoundHeader(round, target, fromOne);
    doorGotoXY(1, 6);
    hitAnyKey();
    writeCentred("Get ready...");
    doorBatchEnd();
    clockSleepMs(1500);
    writeCentred("Pull!");
    clockSleepMs(500);
    doorBatchBegin();
    doorGotoXY(1, 13);
    writeBlankLines(1);
    doorBatchEnd();
    int p = drawNumberLine(line, fromOne);
    doorWrite("*");
    int distance = shotDistance(10 * target, p);
    if (distance > maxDistance) distance = maxDistance;
    doorBatchBegin();
    writeBlankLines(2);
    RemarkList list = remarksFor(distance);
    writeCentred(list.remarks[randomBetween(1, list.size) - 1]);
    doorBatchEnd();
    gameState.levelScoreSum += distance;
    clockSleepMs(2000);
}

void playLevelRounds() {
    const std::string line = numberLines[numberLineOfLevel(gameState.level)];
    for (int round = 1; round <= 5; ++round) playRound(round, line);
}
