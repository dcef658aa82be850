#include "codec/screen.h"
#include "localentry/localentryRun.h"
#include "platform/commandLine.h"
#include "platform/exitChain.h"
#include "platform/terminal.h"
#include "program/programInfo.h"

static const char* const usage =
    "Usage: localentry [--help | --version]\n"
    "Asks for a first and a last name and writes them into lines 7 and 8 of\n"
    "dorinfo.def in the working directory, every other line unchanged, so that\n"
    "rangedoor, started there without a parameter under BBSTYPE RBBS or QUICK,\n"
    "plays as that user. A missing dorinfo.def is made, for a local caller.\n"
    "See localentry(1).\n";

int main(int argc, char** argv) {
    commandLineSet(argc, argv);
    exitChainStart();
    programAnswerHelpOrVersion("localentry", usage);
    screenReset(25);
    // Whether there is a terminal matters once the file has been read: a
    // file that cannot be read is told first, with or without one.
    terminalStart();
    localentryRun();
    exitProgram(0);
}
