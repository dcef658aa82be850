#include "door/startup/doorStartupFailure.h"

#include "codec/cp437.h"
#include "platform/exitChain.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"
#include "program/programFail.h"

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
    // On the sysop's terminal the reason stands below the local screen's
    // last picture, where the shell's prompt follows it; elsewhere (a host's
    // log) the door's own log has said it.
    if (standardErrorIsSysopTerminal()) programFail("rangedoor", forTerminal(reason), exitCode);
    exitProgram(exitCode);
}
