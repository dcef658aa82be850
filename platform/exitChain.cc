#include "platform/exitChain.h"

#include <csignal>

// The handler chain itself; every end of the program walks it through
// exitChainRun, whichever platform ends it.
static ExitHandler currentHandler = nullptr;
// Set once the chain has begun to run (also from the crash handler): it runs
// at most once.
static volatile sig_atomic_t chainBegun = 0;
static volatile sig_atomic_t endingCode = 0;

ExitHandler exitSetHandler(ExitHandler handler) {
    ExitHandler previous = currentHandler;
    currentHandler = handler;
    return previous;
}

// Each handler is taken off before it runs; the one it replaced comes back
// when the handler reinstates it.
bool exitChainRun(int code) {
    if (chainBegun) return false;
    chainBegun = 1;
    endingCode = code;
    while (currentHandler != nullptr) {
        ExitHandler handler = currentHandler;
        currentHandler = nullptr;
        handler();
    }
    return true;
}

bool exitChainBegun() { return chainBegun != 0; }

int exitCurrentCode() { return endingCode; }

void exitChainRearm() {
    chainBegun = 0;
    endingCode = 0;
}
