#include "door/startup/doorStartupFailure.h"

#include "codec/cp437.h"
#include "platform/exitChain.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"

// The reason may quote a file's line: in the PC character set, shown on a
// UTF-8 terminal, and never a terminal command.
static std::string forTerminal(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        if (ch < 32 || ch == 127) continue;
        if (ch >= 128) {
            cp437AppendUtf8(ch, out);
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

void doorStartupFails(const std::string& reason, int exitCode) {
    if (standardErrorIsSysopTerminal()) {
        // The local screen is given back first, so the reason stands below
        // its last picture, where the shell's prompt follows it.
        terminalStop();
        standardErrorWrite("rangedoor: " + forTerminal(reason) + "\n");
    }
    exitProgram(exitCode);
}
