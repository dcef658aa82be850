#include "localentry/localentryRun.h"
#include "platform/commandLine.h"
#include "platform/exitChain.h"
#include "platform/screen.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
    commandLineSet(argc, argv);
    exitChainStart();
    screenReset(25);
    terminalStart();
    localentryRun();
    exitProgram(0);
}
