#include "platform/keyboard.h"

#include "codec/outsideText.h"
#include "codec/screen.h"
#include "platform/terminal.h"

// The bytes a UTF-8 sequence has, told by its first byte; 0 for a byte that
// cannot begin one (ASCII, a continuation byte, a lead byte no valid
// sequence has).
static size_t utf8SequenceLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

struct LineBeingRead {
    std::string line;
    size_t maxLength;
    std::string sequence;   // the bytes of a UTF-8 sequence not yet complete
    size_t sequenceLength;
};

static void addCharacters(LineBeingRead& read, const std::string& characters) {
    for (char ch : characters) {
        if (read.line.size() >= read.maxLength) return;
        read.line += ch;
        screenWriteChar(static_cast<uint8_t>(ch));
    }
}

// The sequence gathered so far as PC characters: the one letter a whole
// sequence shows ("?" where the PC set has none), or, for bytes that did not
// make a sequence, each byte as the PC character it is.
static void endSequence(LineBeingRead& read) {
    if (read.sequence.empty()) return;
    addCharacters(read, outsideTextClean(read.sequence));
    read.sequence.clear();
}

// A byte of 128 or more: the local terminal speaks UTF-8 (as it is drawn in
// UTF-8), so a letter typed there comes as a sequence of such bytes.
static void takeHighByte(LineBeingRead& read, uint8_t key) {
    bool continues = (key & 0xC0) == 0x80;
    if (!read.sequence.empty() && !continues) endSequence(read);
    if (read.sequence.empty()) {
        read.sequenceLength = utf8SequenceLength(key);
        if (read.sequenceLength == 0) {
            addCharacters(read, std::string(1, static_cast<char>(key)));
            return;
        }
    }
    read.sequence += static_cast<char>(key);
    if (read.sequence.size() == read.sequenceLength) endSequence(read);
}

// Control keys and extended keys put nothing into the line: what is typed
// here goes into DOS text files, where a Ctrl-Z would end the file and a CR or
// LF split the line when it is read back. The line holds PC characters, as
// the files do; at its cap further typing is neither kept nor echoed.
std::string keyboardReadLine(size_t maxLength) {
    LineBeingRead read = {"", maxLength, "", 0};
    for (;;) {
        uint8_t key = keyboardReadKey();
        if (key < 0x80) endSequence(read);
        if (key == 13) break;
        if (key == 0) {
            keyboardReadKey();  // the scan code of an extended key
        } else if (key == 8) {
            if (!read.line.empty()) {
                read.line.pop_back();
                screenWriteText("\b \b");
            }
        } else if (key >= 0x80) {
            takeHighByte(read, key);
        } else if (key >= 32 && key != 127) {
            addCharacters(read, std::string(1, static_cast<char>(key)));
        }
        terminalFlush();
    }
    screenNewLine();
    terminalFlush();
    return read.line;
}
