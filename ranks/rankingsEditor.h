// "rangedoor /RANKS": the sysop's rankings editor on the terminal, in the
// control-file editor's manner: the players a page at a time, and numbered
// choices to page, delete a player, rename one and set a score. Each change
// is saved at once (see rankingsEdit.h), safe while nodes play.
#pragma once

// Players on one page of the list.
constexpr int rankEditorPageRows = 15;

// Runs the editor until the sysop quits (exit code 0). Without a terminal it
// says so on standard error and ends with exitNoTerminal; a RANKS.CLV that
// cannot be read or written ends it with the file's code after the reason.
[[noreturn]] void rankingsEditorCommand();
