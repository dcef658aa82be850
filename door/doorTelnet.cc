/*
 * Switches telnet handling off for one kind of host and logs when the line has dropped telnet by
 * itself.
 */
#include "door/doorTelnet.h"

#include "door/doorLog.h"
#include "door/doorState.h"
#include "platform/callerLine.h"

// Only text is folded to capitals, so word must be given in capitals: "Synchronet 3" matches
// "SYNCHRONET". The length test keeps the index within text.
static bool startsWithWord(const std::string& text, const std::string& word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char ch = text[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        if (ch != word[i]) return false;
    }
    return true;
}

void doorTelnetForHost(const std::string& software) {
    // Other hosts leave telnetOn as it was; nothing here turns it on.
    if (startsWithWord(software, "SYNCHRONET")) doorState.telnetOn = false;
}

void doorTelnetNoteDropped() {
    if (lineTelnetDropped()) {
        doorLogEvent("the caller's line carries no telnet (a byte 255 came before one that is no telnet command): "
                     "the bytes pass as they are from now on");
    }
}
