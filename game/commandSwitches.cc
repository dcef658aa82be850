#include "game/commandSwitches.h"

#include "console/textUtil.h"
#include "game/bulletin.h"
#include "game/rankingsEditor.h"
#include "game/rankingsReset.h"
#include "platform/commandLine.h"
#include "platform/exitChain.h"
#include "platform/programInfo.h"
#include "platform/standardOutput.h"

const char* const rangedoorUsage =
    "Usage: rangedoor [NODE [DROPFILE] | /L | /S | /M | ? | /?]\n"
    "       rangedoor /WHO | /WATCH N\n"
    "       rangedoor /BULLETIN [FOLDER]\n"
    "       rangedoor /RANKS | /RESET [YES]\n"
    "       rangedoor --help | --version\n"
    "Clayvorantis, a BBS door game. Run it in its door folder, which holds\n"
    "CLAYV.CTL and RANKS.CLV.\n"
    "\n"
    "  NODE [DROPFILE]     a caller's game as the BBS host starts it: the drop file\n"
    "                      DROPFILE, wherever it is, or else the one that BBSTYPE\n"
    "                      names in the door folder (DORINFO<NODE>.DEF)\n"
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
    "  /BULLETIN [FOLDER]  writes the rankings as RANKS.ASC (plain text) and\n"
    "                      RANKS.ANS (ANSI colours) into FOLDER, or the door folder;\n"
    "                      each game's save refreshes the door folder's copies\n"
    "  /RANKS              the sysop's rankings editor: list, delete, rename, set a\n"
    "                      score; safe while nodes play\n"
    "  /RESET [YES]        moves the rankings into the hall of fame (FAME.CLV) and\n"
    "                      starts an empty RANKS.CLV; asks first unless YES\n"
    "  --help              this text\n"
    "  --version           the version\n"
    "\n"
    "The environment variable CLAYV_LINE chooses the caller's line: unset (as\n"
    "the drop file says), \"stdio\", \"socket:N\", \"tcp:HOST:PORT\", or a serial\n"
    "device. See rangedoor(6).\n";

void answerCommandSwitches() {
    std::string first = commandLineParameter(1);
    std::string answer = programInfoAnswer(first, "rangedoor", rangedoorUsage);
    if (!answer.empty()) {
        standardOutputWrite(answer);
        exitProgram(0);
    }
    if (upperCase(first) == "/BULLETIN") bulletinCommand(commandLineParameter(2));
    if (upperCase(first) == "/RANKS") rankingsEditorCommand();
    if (upperCase(first) == "/RESET") rankingsResetCommand(commandLineParameter(2));
}
