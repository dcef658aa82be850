/*
 * Loads the control file into a line store, splits the first six lines into editable values and
 * joins them again for writing. The order is read, take values, edit, build lines, write; lines
 * from the seventh on pass through the store without being edited.
 */
#include "ctledit/ctleditFile.h"

#include "codec/dosText.h"
#include "platform/dosFile.h"

// Indexed by item, so the order here is the order of the lines in the file.
static const char* const keywords[ctleditItemCount - 1] = {
    "SYSOPFIRST", "SYSOPLAST", "BBSNAME", "BBSTYPE", "COMPORT",
};

int ctleditReadFile(CtleditState& state) {
    state.lines.clear();
    std::string contents;
    int error = fileReadAll(ctleditFileName, contents);
    if (error != 0) return error;
    std::vector<std::string> lines = dosTextAllLines(contents, ctleditMaxLineLength);
    if (lines.size() > ctleditMaxLines) return ctleditErrorTooManyLines;
    // Stored only after both checks, so a failed read leaves the store empty.
    state.lines = lines;
    return 0;
}

static std::string lineAt(const CtleditState& state, int index) {
    return index < static_cast<int>(state.lines.size()) ? state.lines[index] : std::string();
}

void ctleditTakeValues(CtleditState& state) {
    for (int item = 0; item < ctleditItemCount - 1; ++item) {
        std::string line = lineAt(state, item);
        size_t blank = line.find(' ');
        // The cut starts at the blank itself: "BBSNAME My Board" gives " My Board", and putting
        // the keyword in front restores the line.
        state.values[item] = (blank == std::string::npos) ? std::string() : line.substr(blank);
    }
    state.values[5] = (lineAt(state, 5) == ";MONO") ? "COLOR" : "MONO";
}

// The screen type value, with or without the blank that the menu puts in front.
static bool isMono(const std::string& value) { return value == "MONO" || value == " MONO"; }

void ctleditBuildLines(CtleditState& state) {
    if (state.lines.size() < ctleditMinLinesWritten) state.lines.resize(ctleditMinLinesWritten);
    for (int item = 0; item < ctleditItemCount - 1; ++item) {
        state.lines[item] = std::string(keywords[item]) + state.values[item];
    }
    state.lines[5] = isMono(state.values[5]) ? "MONO" : ";MONO";
}

int ctleditWriteFile(const CtleditState& state) {
    return fileReplace(ctleditFileName, dosTextJoin(state.lines));
}
