// Shared set-up for the tests of one drop-file reader on the platform test
// double: the file under the name a host writes it, the reader and the name
// the door asks it for, and a file of a remote caller whose lines a test
// changes one at a time.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "codec/dosText.h"
#include "door/startup/doorDropFile.h"
#include "doorFixture.h"

struct DropFileReader {
    const char* what;                     // the test's name for the reader
    std::string writtenName;              // as the host writes the file
    uint8_t bbsType;                      // the reader
    std::string askedName;                // as the door asks for it
    std::string shownName;                // as the sysop is told about it
    std::vector<std::string> lines;       // a remote caller's file, line by line
};

// A reader is named by its test name in the test list.
inline void PrintTo(const DropFileReader& reader, std::ostream* out) { *out << reader.what; }

// What a reader leaves of the caller and the line in the door's state, as
// one record so that a test names all of it.
struct CallerRead {
    std::string firstName, lastName;
    int accessLevel, minutes, graphicsLevel;
    bool ansiLocal, localMode;
    int comPort;
    long baudRate;
    bool operator==(const CallerRead&) const = default;
};
inline CallerRead callerRead() {
    const DoorState& d = doorState;
    return {d.userFirstName, d.userLastName, d.accessLevel, d.timeLimitMinutes, d.graphicsLevel,
            d.ansiLocal,     d.localMode,    d.comPort,     static_cast<long>(d.baudRate)};
}
inline void PrintTo(const CallerRead& c, std::ostream* out) {
    *out << "{\"" << c.firstName << "\", \"" << c.lastName << "\", access " << c.accessLevel << ", " << c.minutes
         << " minutes, graphics " << c.graphicsLevel << (c.ansiLocal ? ", ANSI locally" : "")
         << (c.localMode ? ", local" : ", remote") << ", COM" << c.comPort << ", " << c.baudRate << " baud}";
}

// A file of count lines that read "unused" but for the given ones, by their
// numbers from 1.
inline std::vector<std::string> dropFileLines(size_t count,
                                              std::initializer_list<std::pair<size_t, std::string>> given) {
    std::vector<std::string> lines(count, "unused");
    for (const auto& [number, text] : given) lines.at(number - 1) = text;
    return lines;
}

// A CALLINFO.BBS of a remote caller at 2400 on COM2.
inline DropFileReader callinfoReader() {
    return {"Callinfo", "CallInfo.BBS", bbsTypeWildcat, doorCallinfoFileName, "Callinfo.bbs",
            dropFileLines(31, {{1, "John Smith Jr"}, {4, "20"}, {5, "60"}, {6, "COLOR"}, {28, "REMOTE"},
                               {29, "COM2"}, {31, "2400"}})};
}

// A CHAIN.TXT of a remote caller at 2400 on COM2.
inline DropFileReader chainReader() {
    return {"Chain", "CHAIN.TXT", bbsTypeWwiv, doorChainFileName, "Chain.txt",
            dropFileLines(23, {{2, "John Smith Jr"}, {11, "50"}, {14, "1"}, {15, "1"}, {16, "5400.00"},
                               {20, "2400"}, {21, "2"}, {22, "  The Clay Pit "}, {23, "Pat Doe"}})};
}

// An INFO.BBS of a remote ANSI caller at 9600 on COM2.
inline DropFileReader infoBbsReader() {
    return {"InfoBbs", "INFO.BBS", bbsTypePhoenix, doorInfoBbsFileName, "info.bbs",
            {"John Smith Jr", "9600", "2", "30", "FALSE", "unused", "45", "TRUE", "unused"}};
}

// The reader on whatever the fake's files hold, and on the given contents
// written under the host's name: the exit code when the program ended, -1
// when the reader returned.
inline int dropFileRun(const DropFileReader& reader) {
    return exitCodeOf([&] { doorReadDropFileAs(reader.bbsType, reader.askedName); });
}
inline int dropFileRead(const DropFileReader& reader, const std::string& contents) {
    fakeSetFile(reader.writtenName, contents);
    return dropFileRun(reader);
}

class DropFileTest : public ::testing::Test {
protected:
    explicit DropFileTest(DropFileReader reader) : reader(std::move(reader)) {}
    void SetUp() override {
        fakeReset();
        doorState = DoorState{};
        doorState.comPort = 1;
    }
    int read(const std::string& contents) { return dropFileRead(reader, contents); }
    int readLines(const std::vector<std::string>& lines) { return read(dosTextJoin(lines)); }
    int readRemoteCaller() { return readLines(reader.lines); }
    int readWithLine(int number, const std::string& text) {
        std::vector<std::string> lines = reader.lines;
        lines[number - 1] = text;
        return readLines(lines);
    }
    int run() { return dropFileRun(reader); }
    const DropFileReader reader;
};

// The fixture of one reader, by the function that describes it.
template <DropFileReader (*describe)()>
class DropFileTestOf : public DropFileTest {
protected:
    DropFileTestOf() : DropFileTest(describe()) {}
};
