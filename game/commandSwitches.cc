/*
 * Sorts the first command line word before the door starts. Help and version are answered first,
 * then an unknown switch or a /WATCH without its node is refused through usageError. The rankings
 * and league commands come next, each handed to its own function with the words it needs. A start
 * that matches none of these, such as a node number or /L, falls through every test and returns to
 * the caller.
 */
#include "game/commandSwitches.h"

#include "door/startup/doorControlFile.h"
#include "door/state/doorExitCodes.h"
#include "door/state/doorSwitches.h"
#include "game/leagueSwitch.h"
#include "platform/commandLine.h"
#include "platform/dosFile.h"
#include "platform/exitChain.h"
#include "platform/standardOutput.h"
#include "program/programFail.h"
#include "program/programInfo.h"
#include "ranks/bulletin.h"
#include "ranks/rankingsEditor.h"
#include "ranks/rankingsReset.h"

// Serves both as the --help text and as the tail of every usage error. It must end with a line
// end, since usageError cuts exactly one character off its end.
const char* const rangedoorUsage =
    "Usage: rangedoor [NODE [DROPFILE] | /L | /S | /M | ? | /?]\n"
    "       rangedoor /WHO | /WATCH N\n"
    "       rangedoor /BULLETIN [FOLDER]\n"
    "       rangedoor /RANKS | /RESET [YES]\n"
    "       rangedoor /LEAGUE [KEY | ADD ADDRESS KEY NAME | REMOVE ADDRESS | SEND | RECEIVE]\n"
    "       rangedoor --help | --version\n"
    "Clayvorantis, a BBS door game. Run it in its door folder, which holds\n"
    "CLAYV.CTL and RANKS.CLV.\n"
    "\n"
    "  NODE [DROPFILE]     a caller's game as the BBS host starts it, on node NODE\n"
    "                      (1 to 65535): the drop file DROPFILE, wherever it is,\n"
    "                      or else the one that BBSTYPE names in the door folder\n"
    "                      (DORINFO<NODE>.DEF)\n"
    "  /L                  a local game; asks for a first and a last name\n"
    "  /S                  a local game as the sysop named in CLAYV.CTL\n"
    "  /M                  a maintenance start, local, as SYSTEM MAINT (also /LIST,\n"
    "                      /SCAN, /DUMP, /SIZEGRAPH, /UTILGRAPH, /POLL, /SEND, /GET,\n"
    "                      /REQLIST, /ATTACHLIST, /HELP)\n"
    "  ? or /?             the door's own help screen\n"
    "  /WHO                the sysop's console: lists the nodes running in the door\n"
    "                      folder (caller, time left, what the game is doing)\n"
    "  /WATCH N            shows node N's local screen and takes the sysop's keys;\n"
    "                      Ctrl-] detaches\n"
    "  /BULLETIN [FOLDER]  writes the rankings as RANKS.ASC (plain text), RANKS.ANS\n"
    "                      (ANSI colours), RANKS.HTM (a web page) and RANKS.JSON\n"
    "                      into FOLDER, or the door folder; each game's save\n"
    "                      refreshes the door folder's copies\n"
    "  /RANKS              the sysop's rankings editor: list, delete, rename, set a\n"
    "                      score; safe while nodes play\n"
    "  /RESET [YES]        moves the rankings into the hall of fame (FAME.CLV) and\n"
    "                      starts an empty RANKS.CLV; asks first unless YES\n"
    "  /LEAGUE             the league across boards (LEAGUE in CLAYV.CTL): its\n"
    "                      state; KEY makes the board's key pair; ADD and REMOVE\n"
    "                      (the hub) admit and remove members; SEND sends this\n"
    "                      board's snapshot; RECEIVE takes the mailer's inbound\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "The environment variable CLAYV_LINE chooses the caller's line: unset (as\n"
    "the drop file says), \"stdio\", \"socket:N\", \"tcp:HOST:PORT\", or a serial\n"
    "device. See rangedoor(6).\n";

// Puts the particular mistake on the first line and the whole usage below it, and ends with
// exitUsage. It does not return, so the checks that call it need no return of their own.
[[noreturn]] static void usageError(const std::string& what) {
    // The usage ends with its own line end, which programFail writes.
    programFail("rangedoor", what + "\n" + std::string(rangedoorUsage).substr(0, std::string(rangedoorUsage).size() - 1), exitUsage);
}

void answerCommandSwitches() {
    // Comes before the unknown-option test because --help and --version also start with a dash.
    programAnswerHelpOrVersion("rangedoor", rangedoorUsage);
    std::string first = commandLineParameter(1);
    DoorSwitch word = doorSwitchOf(first);
    // Any other word that starts like a switch is a mistake on the command
    // line, not a node.
    bool looksLikeSwitch = !first.empty() && (first[0] == '-' || first[0] == '/');
    // For example, "/FOO" stops here with "unknown option /FOO", while "5", "?" and an empty first
    // word pass on.
    if (looksLikeSwitch && word == switchNone) usageError("unknown option " + first);
    // Only a missing node is caught here; the word's value is not looked at, so "/WATCH x" gets
    // past this line.
    if (word == switchWatch && commandLineParameter(2).empty()) usageError("/WATCH needs a node number");
    // The rankings commands write the web page, which names the board.
    bool rankingsCommand = word == switchBulletin || word == switchRanks || word == switchReset;
    // Has to precede the three commands below, which write the page that carries this name.
    if (rankingsCommand) bulletinSetBoardName(doorControlFileBbsName(doorControlFileName));
    // The control file is read only when it can be, so the bulletin is still written in a folder
    // without one.
    if (word == switchBulletin) {
        // The control file names the league whose table the files show.
        if (fileCanRead(doorControlFileName)) doorReadControlFile(doorControlFileName);
        bulletinCommand(commandLineParameter(2));
    }
    if (word == switchRanks) rankingsEditorCommand();
    // The second word is passed as typed, and is empty when /RESET stands alone.
    if (word == switchReset) rankingsResetCommand(commandLineParameter(2));
    // Needs no board name from above: the league command reads the control file and sets the name
    // itself.
    if (word == switchLeague) leagueSwitchCommand();
}
