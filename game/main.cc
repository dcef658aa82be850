// rangedoor: Clayvorantis on top of the GateWright door runtime.
#include "game/gameFlow.h"
#include "game/rangedoorStart.h"
#include "platform/commandLine.h"
#include "platform/exitChain.h"

int main(int argc, char** argv) {
    commandLineSet(argc, argv);
    exitChainStart();
    rangedoorStart();
    runGame();
}
