/*
 * Copies the text before the first Ctrl-Z into a DosTextReader and walks one position forward
 * through it. The line, blank and word readers share that position, so their calls can be mixed
 * once dosTextOpen has set it.
 */
#include "codec/dosText.h"

static const char ctrlZ = 26;

void dosTextOpen(DosTextReader& reader, const std::string& contents) {
    size_t end = contents.find(ctrlZ);
    reader.data = (end == std::string::npos) ? contents : contents.substr(0, end);
    reader.position = 0;
}

bool dosTextAtEnd(const DosTextReader& reader) { return reader.position >= reader.data.size(); }

// With maxLength 3, "abcdef" CR LF "x" gives "abc" and leaves the position at 8, on the x.
std::string dosTextReadLine(DosTextReader& reader, size_t maxLength) {
    std::string line;
    const std::string& data = reader.data;
    size_t& p = reader.position;
    while (p < data.size() && data[p] != '\r' && data[p] != '\n') {
        if (line.size() < maxLength) line += data[p];
        ++p;
    }
    if (p < data.size()) {
        // Only CR followed by LF is taken as a pair; LF then CR makes two line ends.
        if (data[p] == '\r' && p + 1 < data.size() && data[p + 1] == '\n') ++p;
        ++p;
    }
    return line;
}

static bool isBlankOrLineEnd(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

bool dosTextSkipBlanks(DosTextReader& reader) {
    while (reader.position < reader.data.size() && isBlankOrLineEnd(reader.data[reader.position])) {
        ++reader.position;
    }
    return reader.position < reader.data.size();
}

// The result is empty when the position is on a blank, so call dosTextSkipBlanks first.
std::string dosTextReadWord(DosTextReader& reader) {
    std::string word;
    while (reader.position < reader.data.size() && !isBlankOrLineEnd(reader.data[reader.position])) {
        word += reader.data[reader.position++];
    }
    return word;
}

// A final line end adds no empty line, and empty contents give no lines.
std::vector<std::string> dosTextAllLines(const std::string& contents, size_t maxLength) {
    DosTextReader reader;
    dosTextOpen(reader, contents);
    std::vector<std::string> lines;
    while (!dosTextAtEnd(reader)) lines.push_back(dosTextReadLine(reader, maxLength));
    return lines;
}

std::string dosTextJoin(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
