/*
 * Chains three platform calls, with exitProgram last because it does not come back to its caller.
 */
#include "program/programFail.h"

#include "platform/exitChain.h"
#include "platform/standardOutput.h"
#include "platform/terminal.h"

void programFail(const std::string& program, const std::string& message, int code) {
    terminalStop();
    standardErrorWrite(program + ": " + message + "\n");
    exitProgram(code);
}
