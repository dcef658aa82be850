/*
 * Starts the control file editor: it sets up the command line, exit handling and screen, insists
 * on a terminal, runs ctleditRun and ends through exitProgram.
 */
#include "codec/screen.h"
#include "ctledit/ctleditFile.h"
#include "ctledit/ctleditRun.h"
#include "platform/commandLine.h"
#include "platform/exitChain.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"
#include "program/programInfo.h"

static const char* const usage =
    "Usage: ctledit [--help | --version]\n"
    "Edits the six main settings of the door's control file CLAYV.CTL in the\n"
    "working directory (the door folder): the sysop's first and last name, the\n"
    "BBS name, the BBS type, the com port and the screen type. Every other line\n"
    "of the file is written back as it was. See ctledit(1).\n";

int main(int argc, char** argv) {
    commandLineSet(argc, argv);
    exitChainStart();
    // Comes before the terminal check, so that help and version can be answered where there is no
    // terminal to edit on.
    programAnswerHelpOrVersion("ctledit", usage);
    screenReset(25);
    if (!terminalStart()) {
        standardErrorWrite(
            "ctledit: edits CLAYV.CTL on a terminal, and there is none (the program has no controlling terminal)\n");
        exitProgram(ctleditErrorNoTerminal);
    }
    ctleditRun();
    exitProgram(0);
}
