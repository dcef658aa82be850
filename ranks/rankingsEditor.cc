/*
 * Lets the sysop page through the rankings and delete, rename or rescore a player. Each round of
 * the loop in rankingsEditorCommand reads the file, draws one page, takes a number and runs the
 * chosen action. The actions share one EditorState, whose message the next draw shows. An action
 * picks a player from the list as last drawn, asks for what else it needs and hands a RankEdit to
 * apply, which turns the outcome into that message. The terminal must be started before the loop,
 * and file errors leave through failed, which does not return.
 */
#include "ranks/rankingsEditor.h"

#include <string>
#include <vector>

#include "codec/outsideText.h"
#include "codec/screen.h"
#include "codec/textUtil.h"
#include "codec/yesNo.h"
#include "door/log/doorLog.h"
#include "door/state/doorExitCodes.h"
#include "platform/exitChain.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "program/programFail.h"
#include "ranks/rankFile.h"
#include "ranks/rankingsEdit.h"
#include "ranks/sysopAnswer.h"

// What a typed line gives when it is not a whole number.
static const int64_t noNumber = INT64_MIN;
// A new name holds a first name, a blank and a last name.
static const size_t longestName = 61;
static const size_t shownTitleWidth = 26;
// With 15 players to a page the list fills rows 5 to 19. More than 16 to a page would run into the
// menu, which takes rows 21 and 22.
static const int listTop = 5;
static const int menuRow = 21;
static const int messageRow = 23;
static const int promptRow = 24;

struct EditorState {
    std::vector<RankEntry> entries;  // the file as last read or written
    int page;                        // from 0
    std::string message;             // what the last choice did
};

static std::string padLeft(const std::string& text, size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// Clears the row first, so a shorter text leaves nothing of a longer one behind. The cut at 79
// keeps the text off the last of 80 columns, where it could wrap. The cursor stays after the text,
// which is where ask reads the answer.
static void writeAt(int row, const std::string& text) {
    screenGotoXY(1, row);
    screenClearToEndOfLine();
    screenWriteText(text.substr(0, 79));
}

// The typed line's whole number; noNumber for anything else.
static int64_t numberFromLine(const std::string& line) {
    // The value is an int32_t widened on return, so no number typed can equal noNumber.
    int32_t value = 0;
    return wholeNumberFromText(line, value) == WholeNumberFault::none ? value : noNumber;
}

static std::string ask(const std::string& prompt, size_t maxLength = 20) {
    writeAt(promptRow, prompt);
    return keyboardReadLine(maxLength);
}

// Rounds up: 15 players make one page and 16 make two. An empty file still counts as one page, so
// that page 0 exists and readFile never sets the page to -1.
static int pageCount(const EditorState& state) {
    int count = static_cast<int>((state.entries.size() + rankEditorPageRows - 1) / rankEditorPageRows);
    return count < 1 ? 1 : count;
}

[[noreturn]] static void failed(const std::string& reason, int error) {
    writeAt(messageRow, reason);
    screenNewLine();
    programFail("rangedoor", doorLogWithCode(reason, error), error);
}

// The file as other nodes have left it, read again before each page.
static void readFile(EditorState& state) {
    RankFile file;
    rankFileRead(file, true);
    if (file.error != 0) failed(rankFileReason(file), file.error);
    state.entries = std::move(file.entries);
    // The list may have shrunk since the last round. With 16 players and the second page shown,
    // deleting one leaves a single page, and page goes from 1 back to 0.
    if (state.page >= pageCount(state)) state.page = pageCount(state) - 1;
}

static void draw(const EditorState& state) {
    screenClearWindow();
    writeAt(1, "  Clayvorantis Rankings Editor");
    size_t count = state.entries.size();
    writeAt(2, "  " + std::string(rankingsFileName) + ": " + std::to_string(count) + (count == 1 ? " player" : " players") +
                   ", page " + std::to_string(state.page + 1) + " of " + std::to_string(pageCount(state)));
    writeAt(4, "  Place      Score  Name                            Title");
    // Places run on across pages: on the second page first is 15, so its top row shows place 16.
    size_t first = static_cast<size_t>(state.page) * rankEditorPageRows;
    for (int row = 0; row < rankEditorPageRows && first + row < state.entries.size(); ++row) {
        const RankEntry& entry = state.entries[first + row];
        // The widths 7 and 11 put the ends of the place and score under the ends of their
        // headings; a change here needs the heading line changed too.
        writeAt(listTop + row, padLeft(std::to_string(first + row + 1) + ".", 7) +
                                   padLeft(numberText(entry.score), 11) + "  " +
                                   outsideTextFit(entry.name, rankShownNameWidth) + "  " +
                                   outsideTextClean(entry.title, shownTitleWidth));
    }
    if (state.entries.empty()) writeAt(listTop, "  No one has played yet.");
    writeAt(menuRow, "  1. Next page        2. Previous page     3. Delete a player");
    writeAt(menuRow + 1, "  4. Rename a player  5. Set a score       9. Quit");
    writeAt(messageRow, state.message);
}

// The player at the place the sysop types; false (with the message set)
// when there is none.
static bool choosePlayer(EditorState& state, const std::string& what, RankEntry& chosen, size_t& at) {
    int64_t place = numberFromLine(ask(" Place of the player to " + what + ": "));
    // noNumber is below 1, so a line that is no number is turned away here as well.
    if (place < 1 || place > static_cast<int64_t>(state.entries.size())) {
        state.message = "  No player has that place.";
        return false;
    }
    at = static_cast<size_t>(place - 1);
    // A copy, because apply hands state.entries on to be changed while the edit and its messages
    // still need the player as chosen.
    chosen = state.entries[at];
    return true;
}

static bool confirmed(const std::string& question) {
    writeAt(promptRow, question + " (y/n)? ");
    return yesNoAnswer(sysopYesNoKey()) == 'Y';
}

// Every outcome but failed sets the message and goes back to the menu; failed ends the program, as
// the file could not be read or written.
static void apply(EditorState& state, const RankEdit& edit, const std::string& doneText) {
    std::string reason;
    int error = 0;
    RankEditOutcome outcome = rankingsApplyEdit(edit, state.entries, reason, error);
    switch (outcome) {
    case RankEditOutcome::done:
        state.message = "  " + doneText;
        break;
    case RankEditOutcome::notFound:
        state.message = "  " + outsideTextClean(edit.name, 40) + " is no longer in the rankings; nothing changed.";
        break;
    case RankEditOutcome::nameTaken:
        state.message = "  Another player is called " + outsideTextClean(edit.newName, 40) + "; nothing changed.";
        break;
    case RankEditOutcome::failed:
        failed(reason + "; the change was not saved", error);
    }
}

static void deletePlayer(EditorState& state) {
    RankEntry chosen;
    size_t at = 0;
    if (!choosePlayer(state, "delete", chosen, at)) return;
    if (!confirmed(" Delete " + outsideTextClean(chosen.name, 40))) {
        state.message = "  Nothing deleted.";
        return;
    }
    // The edit carries the name, place and score as the sysop saw them, since another node may
    // have changed the file after it was drawn. A player gone by then comes back as notFound.
    apply(state, RankEdit{RankEditKind::remove, chosen.name, "", 0, at, chosen.score}, "Deleted " + chosen.name + ".");
}

static void renamePlayer(EditorState& state) {
    RankEntry chosen;
    size_t at = 0;
    if (!choosePlayer(state, "rename", chosen, at)) return;
    std::string name = outsideTextClean(ask(" New name for " + outsideTextClean(chosen.name, 30) + ": ", longestName),
                                        longestName);
    // True for an empty line as well as for one of blanks alone.
    if (name.find_first_not_of(' ') == std::string::npos) {
        state.message = "  An empty name is no name; nothing changed.";
        return;
    }
    apply(state, RankEdit{RankEditKind::rename, chosen.name, name, 0, at, chosen.score}, "Renamed " + chosen.name + " to " + name + ".");
}

static void setScore(EditorState& state) {
    RankEntry chosen;
    size_t at = 0;
    if (!choosePlayer(state, "score", chosen, at)) return;
    int64_t score = numberFromLine(ask(" New score for " + outsideTextClean(chosen.name, 30) + ": "));
    // Compared with noNumber rather than with a range, so 0 and negative numbers go on to apply.
    // Past this test the score came from an int32_t, and the cast below loses nothing.
    if (score == noNumber) {
        state.message = "  A score is a whole number; nothing changed.";
        return;
    }
    apply(state, RankEdit{RankEditKind::setScore, chosen.name, "", static_cast<int32_t>(score), at, chosen.score},
          "The score of " + chosen.name + " is " + std::to_string(score) + ".");
}

void rankingsEditorCommand() {
    screenReset(25);
    if (!terminalStart()) {
        programFail("rangedoor", "/RANKS is the sysop's editor and needs a terminal", exitNoTerminal);
    }
    // Its menu and prompts stand on the screen's last rows: a smaller
    // terminal would show only the note that it is too small.
    int rows = terminalRows();
    int columns = terminalColumns();
    // A row count of 0 or less skips the size check, and the editor then runs whatever the size.
    if (rows > 0 && (rows < terminalMinRows || columns < terminalMinColumns)) {
        programFail("rangedoor",
                    "/RANKS needs a terminal of at least " + std::to_string(terminalMinColumns) + " columns and " +
                        std::to_string(terminalMinRows) + " rows; this one shows " + std::to_string(columns) + "x" +
                        std::to_string(rows),
                    exitNoTerminal);
    }
    EditorState state{{}, 0, ""};
    for (;;) {
        readFile(state);
        draw(state);
        int64_t choice = numberFromLine(ask(" Which number: ", 6));
        // Cleared after the draw that showed it and before the action that may set a new one, so a
        // message stands for one round. A number not on the menu just draws the page again.
        state.message.clear();
        if (choice == 9) break;
        if (choice == 1 && state.page + 1 < pageCount(state)) ++state.page;
        if (choice == 2 && state.page > 0) --state.page;
        if (choice == 3) deletePlayer(state);
        if (choice == 4) renamePlayer(state);
        if (choice == 5) setScore(state);
    }
    screenClearWindow();
    terminalStop();
    exitProgram(0);
}
