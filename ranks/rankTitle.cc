/*
 * Picks a score's title from a table that must run from the highest threshold down, since the
 * first match wins.
 */
#include "ranks/rankTitle.h"

struct TitleStep {
    int32_t above;  // the final score must be greater than this
    const char* title;
};

static const TitleStep titles[] = {
    {200000, "Clayvorantis"}, {100000, "Marksman"},       {50000, "Ringer"},
    {25000, "Good Shot"},     {10000, "Shows Potential"}, {3000, "Novice"},
};

const char* titleForScore(int32_t score) {
    for (const TitleStep& step : titles) {
        // Exactly 3000 is still "Chump"; 3001 is "Novice".
        if (score > step.above) return step.title;
    }
    return "Chump";
}
