#include "game/gameFlow.h"

#include "codec/outsideText.h"
#include "codec/textUtil.h"
#include "codec/yesNo.h"
#include "door/io/doorOutput.h"
#include "door/log/doorLog.h"
#include "door/state/doorState.h"
#include "door/watched/doorWatch.h"
#include "game/gameState.h"
#include "game/leagueScreen.h"
#include "game/levels.h"
#include "game/rankings.h"
#include "game/screenText.h"
#include "league/leagueGame.h"
#include "platform/clock.h"
#include "platform/exitChain.h"
#include "ranks/hallOfFame.h"
#include "ranks/rankingsReset.h"

// Used here only for the wording of the instructions, where ".0" is appended to give 3.0; no
// average is compared with it in these functions.
static const int passMarkWhole = 3;

static void continuePrompt() {
    writeCentred("any key to continue");
    waitKeyIdleGuarded();
}

// Each screen is a batch, its prompt's wait within it: the screen leaves in
// one write (two for the welcome, which pauses halfway) before the door
// waits for the key.
static void showWelcome() {
    doorBatchBegin();
    doorClearScreen();
    writeBlankLines(3);
    writeCentred("Quorvane Computer Systems welcomes you to");
    writeBlankLines(1);
    writeCentred("the Quorvane Rifle Range, where you can try to be a");
    writeBlankLines(2);
    clockSleepMs(1000);
    writeCentred("V A Z A D O D A D E D U");
    writeBlankLines(3);
    writeCentred("Test your speed >>------>");
    if (doorState.hallOfFameShown == hallOfFameInIntro) {
        // The line takes the place of a blank one: the screen keeps its length.
        writeBlankLines(1);
        writeHallOfFameIntroLine();
        writeBlankLines(2);
    } else {
        writeBlankLines(4);
    }
    continuePrompt();
    doorBatchEnd();
}

static void showInstructions() {
    doorBatchBegin();
    doorClearScreen();
    writeBlankLines(1);
    writeCentred("  This game is a simulation of shooting clay pigeons. ");
    const std::string lines[] = {
        "  You will be given a number between 1 and 7. ",
        "  You will be told if the number line will start with 1 or 7.",
        "  As the number line appears on the screen, be ready to hit a key.",
        "  Hit any key as your number appears! ",
        "  The closer you get, the better your score.",
        "  If your average remains below " + numberText(passMarkWhole) +
            ".0, you will advance to the next round ",
    };
    for (const std::string& line : lines) {
        writeBlankLines(1);
        doorWriteLine(line);
    }
    writeBlankLines(1);
    doorWriteLine("  where the line comes out faster. ");
    writeBlankLines(2);
    doorWriteLine("  After every 5 levels, the number line gets a little harder.");
    writeBlankLines(1);
    continuePrompt();
    doorBatchEnd();
}

// leadIn carries the padding: it is one blank longer for 50000 than for 100000, and one longer
// again for 3000, so the scores end in the same column.
struct TitleRow {
    const char* leadIn;
    int32_t score;
    const char* tail;
};

// Only showScoring reads this table, so a changed limit here alters the screen and not the title
// that assignTitle gives. The two rows of 3000 are told apart by their marks, ">" at the top of
// the table and "<" at its foot.
static const TitleRow titleRows[] = {
    {"             >  ", 200000, "     Clayvorantis "},
    {"                ", 100000, "     Marksman "},
    {"                 ", 50000, "     Ringer "},
    {"                 ", 25000, "     Good Shot "},
    {"                 ", 10000, "     Shows Potential "},
    {"                  ", 3000, "     Novice "},
    {"              <   ", 3000, "     Chump  "},
};

static void showScoring() {
    doorBatchBegin();
    doorClearScreen();
    writeBlankLines(1);
    doorWriteLine("           The scoring goes as follows: ");
    doorWriteLine("           -----------------------------");
    doorWriteLine("                 Score       Rank  ");
    doorWriteLine("                 -----       ----  ");
    for (const TitleRow& row : titleRows) doorWriteLine(row.leadIn + numberText(row.score) + row.tail);
    writeBlankLines(1);
    continuePrompt();
    doorBatchEnd();
}

// Each of the three screens waits for a key at its end, so the next one cannot clear it unread.
void showIntroScreens() {
    doorSetActivity("intro");
    showWelcome();
    showInstructions();
    showScoring();
}

// Y or N as typed; every other key is dropped and the wait starts afresh.
static char playAgainAnswer() {
    doorSetActivity("play again?");
    doorBatchBegin();
    writeBlankLines(1);
    doorWrite("  Play again (y/n) --> ");
    doorBatchEnd();
    for (;;) {
        uint8_t key = waitKeyIdleGuarded();
        char answer = yesNoAnswer(key);
        if (answer != 0) {
            doorWrite(std::string(1, static_cast<char>(key)));
            return answer;
        }
    }
}

// The rankings, the league's table when the board is in a league, and the
// hall of fame on the next key when the control file asks for it there.
static void showRankingsScreens() {
    showRankings();
    showLeagueRankings();
    if (doorState.hallOfFameShown == hallOfFameAfterRankings) showHallOfFame();
}

void runGame() {
    gameState.playerName = capitaliseName(outsideTextClean(doorState.userFirstName + " " + doorState.userLastName));
    showIntroScreens();
    rankingsResetIfDue();
    clearRankings();
    loadRankings();
    addPlayerIfNew();
    leagueLookAtStart();
    showRankingsScreens();
    chooseStartLevel();
    for (;;) {
        doorClearScreen();
        playLevels();
        // The score, the title and the prompt leave in one write, sent by
        // the key's wait; the blank line after the key at the batch's end.
        doorBatchBegin();
        doorWriteLine("Your final score is: " + numberText(gameState.totalScore));
        assignTitle(gameState.totalScore);
        recordBestScore();
        hitAnyKey();
        doorBatchEnd();
        refreshRankings();
        showRankingsScreens();
        saveRankings();
        leagueAfterSave(leaguePlayersOf(rankTable));
        if (playAgainAnswer() == 'N') sayGoodbye();
        chooseStartLevel();
    }
}
