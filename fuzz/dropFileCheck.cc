/*
 * Runs the pure drop-file parser once and tests its answer against rules that hold for every type.
 * A refusal is itself tested and ends the call with false; an accepted record goes through the
 * text, minutes and node checks before true is returned. Optional fields are tested only when
 * present.
 */
#include "fuzz/dropFileCheck.h"

#include <string>

#include "codec/dropNumbers.h"
#include "fuzz/fuzzCheck.h"

static void checkText(const std::string& text, size_t width, const char* invariant) {
    fuzzCheck(text.size() <= width, invariant);
    for (unsigned char ch : text) fuzzCheck(ch >= 32 && ch != 127, "no control byte in a name or text");
}

bool fuzzDropFile(const uint8_t* data, size_t size, uint8_t bbsType, const DropOptions& options,
                  DropRecord& record) {
    // A failure in here is reported with the file's bytes alone, so a target that strips an option
    // byte sets its whole input again before its own checks.
    fuzzSetInput(data, size);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    DropFault fault;
    if (!dropFileParse(bbsType, bytes, options, record, fault)) {
        fuzzCheck(bbsType == bbsTypePcboard12 || bbsType == bbsTypePcboard14, "only PCBOARD.SYS refuses a file");
        fuzzCheck(size < 128, "a PCBOARD.SYS is refused only when too short");
        fuzzCheck(!fault.reason.empty() && !fault.shown.empty(), "a fault says why");
        return false;
    }
    checkText(record.userFirstName, dropNameWidth, "first name within 30");
    checkText(record.userLastName, dropNameWidth, "last name within 30");
    if (record.sysopFirstName) checkText(*record.sysopFirstName, dropNameWidth, "sysop's first name within 30");
    if (record.sysopLastName) checkText(*record.sysopLastName, dropNameWidth, "sysop's last name within 30");
    if (record.bbsName) checkText(*record.bbsName, dropBbsNameWidth, "BBS name within 70");
    if (record.timeLimitMinutes) {
        fuzzCheck(*record.timeLimitMinutes >= 0 && *record.timeLimitMinutes <= 32767, "minutes within 0 to 32767");
    }
    const DropNodeLine& node = record.nodeLine;
    // Line number 0 skips these checks. Otherwise the text is parsed afresh: a nonzero node needs
    // text that parses, node 0 text that does not.
    if (node.lineNumber != 0) {
        uint16_t again = 0;
        fuzzCheck((node.node != 0) == dropNodeFromText(node.text, again), "the node is the one its line names");
        fuzzCheck(!(node.blank && node.node != 0), "a blank line names no node");
    }
    return true;
}
