// One remote start per BBS package through the real program, each from a
// small drop file: the caller summary on the sysop's screen, the welcome on
// the caller's. Then the starts that fail on their drop file or parameter:
// the message on the sysop's screen, nothing to the caller, the exit code.
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "door/state/doorExitCodes.h"
#include "tests/e2e/remoteFixture.h"

namespace {

using namespace remote;

// A positive number in Microsoft Binary Format, single precision.
std::string mbf(double value) {
    int exponent = 0;
    double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent, fraction in [0.5, 1)
    uint32_t mantissa = uint32_t(std::ldexp(2 * fraction - 1, 23));
    return {char(mantissa & 0xFF), char((mantissa >> 8) & 0xFF), char((mantissa >> 16) & 0x7F),
            char(exponent + 128)};
}

std::string place(std::string record, size_t offset, const std::string& field) {
    record.replace(offset, field.size(), field);
    return record;
}

std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

std::string pcboard12() {
    std::string r(128, ' ');
    r = place(r, 10, "2");
    r = place(r, 14, padded("JOHN SMITH", 25));
    r = place(r, 57, "1");
    // 3600 seconds allowed, 900 used between the two clock values.
    r = place(r, 72, mbf(36000));
    r = place(r, 76, mbf(3600));
    r = place(r, 80, mbf(36900));
    return r;
}

std::string pcboard14() {
    std::string r(128, ' ');
    r = place(r, 11, "Y");
    r = place(r, 18, "2400 ");
    r = place(r, 25, padded("JOHN", 15));
    r = place(r, 84, padded("JOHN SMITH", 25));
    r = place(r, 109, std::string{char(45), char(0)});
    r = place(r, 125, "1");
    return r;
}

// Lines numbered from 1; the others empty.
std::string textLines(int count, const std::vector<std::pair<int, std::string>>& set) {
    std::vector<std::string> lines(static_cast<size_t>(count));
    for (const auto& [number, text] : set) lines[size_t(number - 1)] = text;
    return hostDosText(lines);
}

struct BbsStart {
    const char* name;
    const char* bbsType;
    std::string fileName;
    std::string contents;
    std::vector<std::string> readerLines;  // what the reader shows before the summary
    std::vector<std::string> summary;      // from "    Baud rate: " on
};

// Every start below is for a caller at 2400 with colour and 45 minutes.
std::vector<std::string> summaryOf(const std::string& port, const std::string& user, const std::string& access) {
    return {"    Baud rate: 2400",     "        Local: FALSE", "     Graphics: 3",      "    Time left: 45",
            "     Com Port: " + port, "         User: " + user, " Access level: " + access};
}

const std::vector<BbsStart>& bbsStarts() {
    static const std::vector<BbsStart> starts = {
        {"Pcboard12", "PCB12", "PCBOARD.SYS", pcboard12(), {},
         // The port stays the control file's.
         summaryOf("2", "JOHN SMITH", "0")},
        {"Pcboard14", "PCB14", "PCBOARD.SYS", pcboard14(),
         {"      Port:1 - 1", "      Baud:2400 - 2400 Err:0", "  Time Left:45"},
         summaryOf("1", "JOHN SMITH", "50")},
        {"Wwiv", "WWIV", "CHAIN.TXT",
         textLines(23, {{1, "7"}, {2, "John Smith"}, {11, "100"}, {14, "1"}, {15, "1"}, {16, "2700.00"},
                        {20, "2400"}, {21, "1"}, {22, "Pat's Place"}, {23, "Pat Doe"}}),
         {"Opening file \"Chain.txt\""},
         // Names as the drop file wrote them; start-up upper-cases them later.
         summaryOf("1", "John Smith", "100")},
        {"Phoenix", "PHOENIX", "INFO.BBS",
         textLines(9, {{1, "John Smith"}, {2, "2400"}, {3, "1"}, {4, "100"}, {5, "FALSE"}, {7, "45"}, {8, "TRUE"}}),
         {"Opening file \"info.bbs\""},
         summaryOf("1", "John Smith", "100")},
        {"Wildcat", "WILDCAT", "CALLINFO.BBS",
         textLines(31, {{1, "John Smith"}, {4, "100"}, {5, "45"}, {6, "Color"}, {28, "REMOTE"}, {29, "COM1"},
                        {31, "2400"}}),
         {"Opening file \"Callinfo.bbs\""},
         summaryOf("1", "John Smith", "100")},
    };
    return starts;
}

std::vector<std::string> controlFor(const std::string& bbsType) {
    return {"SYSOPFIRST SYSOP", "SYSOPLAST LOCAL", "BBSNAME MYBBS", "BBSTYPE " + bbsType, "COMPORT 2",
            "STATUS ON"};
}

struct RemoteBbsStart : RemoteFixture, ::testing::WithParamInterface<size_t> {};

TEST_P(RemoteBbsStart, SummaryForTheSysopWelcomeForTheCaller) {
    const BbsStart& c = bbsStarts()[GetParam()];
    ASSERT_TRUE(makeFolder(controlFor(c.bbsType)));
    hostWriteFile(dir, c.fileName, c.contents);
    ASSERT_TRUE(start(RemoteLine::socketOnStdio));

    ASSERT_TRUE(waitFor(door.sysop, "Com port information", " Access level: ")) << callerScreen();
    int top = hostScreenRowOf(door.sysop, "Com port information");
    for (size_t i = 0; i < c.summary.size(); ++i)
        EXPECT_EQ(hostScreenRow(door.sysop, top + 1 + int(i)), c.summary[i]) << callerScreen();
    // The reader's own lines come just before the summary's empty first line.
    int first = top - 1 - int(c.readerLines.size());
    for (size_t i = 0; i < c.readerLines.size(); ++i)
        EXPECT_EQ(hostScreenRow(door.sysop, first + int(i)), c.readerLines[i]) << callerScreen();

    ASSERT_TRUE(waitFor(door.caller, "welcomes you to", "any key to continue")) << callerScreen();
    EXPECT_EQ(hostScreenRow(door.caller, 4), centred("Quorvane Computer Systems welcomes you to"));
    // ANSI colour from the drop file's graphics: the game's cyan.
    EXPECT_NE(door.caller.bytes.find("\x1b[0;36m\x0c"), std::string::npos);
    hostHangUp(door);
    EXPECT_EQ(hostWaitExit(door, exitMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Packages, RemoteBbsStart, ::testing::Range(size_t(0), bbsStarts().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(bbsStarts()[info.param].name);
                         });

struct FailedStart {
    const char* name;
    const char* bbsType;
    const char* parameter;
    std::string fileName;  // written with contents when not empty
    std::string contents;
    const char* message;
    bool bells;
    int exitCode;
};

const std::vector<FailedStart>& failedStarts() {
    static const std::vector<FailedStart> starts = {
        {"NoDorinfo", "RBBS", "1", "", "", "Can't open DORINFO1.DEF", true, exitDropMissing},
        // A parameter that is no node opens nothing, even where the name it
        // would make leads to a drop file.
        {"PathAsNode", "RBBS", "../x", "DORINFO../x.DEF", dorinfo("John", "Smith", "1", "45"),
         "Node ../x is no node number (1 to 65535)", true, exitDropInvalid},
        {"NoPcboard12", "PCB12", "1", "", "", "Can't read system file PCBOARD.SYS", true, exitDropMissing},
        {"NoPcboard14", "PCB14", "1", "", "", "...Unable to open PCBoard.Sys file...", false, exitDropMissing},
        {"ShortPcboard", "PCB12", "1", "PCBOARD.SYS", std::string(100, ' '), "PCBOARD.SYS is too short (100 bytes)",
         true, 100},
        {"NoChain", "WWIV", "1", "", "", "Error in opening \"Chain.txt\"", true, exitDropMissing},
        {"NoInfoBbs", "PHOENIX", "1", "", "", "Error in opening \"info.bbs\"", true, exitDropMissing},
        {"NoCallinfo", "WILDCAT", "1", "", "", "Error in opening \"Callinfo.bbs\"", true, exitDropMissing},
    };
    return starts;
}

struct RemoteFailedStart : RemoteFixture, ::testing::WithParamInterface<size_t> {};

TEST_P(RemoteFailedStart, MessageForTheSysopOnlyAndItsExitCode) {
    const FailedStart& c = failedStarts()[GetParam()];
    ASSERT_TRUE(makeFolder(controlFor(c.bbsType)));
    if (!c.fileName.empty()) {
        size_t slash = c.fileName.rfind('/');
        if (slash != std::string::npos) mkdir((dir + "/" + c.fileName.substr(0, slash)).c_str(), 0755);
        hostWriteFile(dir, c.fileName, c.contents);
    }
    ASSERT_TRUE(start(RemoteLine::socketOnStdio, {c.parameter}));
    EXPECT_EQ(hostWaitExit(door, exitMs), c.exitCode) << callerScreen();
    EXPECT_TRUE(hostScreenRowOf(door.sysop, c.message)) << callerScreen();
    // The message's bells ring on the sysop's terminal.
    EXPECT_EQ(door.sysop.bytes.find('\a') != std::string::npos, c.bells);
    // The line was never opened: the caller got nothing, not even bells.
    EXPECT_EQ(door.caller.bytes, "");
    EXPECT_EQ(hostScreenRowOf(door.sysop, "Com port information"), 0);
    termios after;
    ASSERT_TRUE(hostModes(door.proc.sysop.slaveFd, after));
    EXPECT_TRUE(hostSameModes(door.proc.sysop.modesBefore, after));
}

INSTANTIATE_TEST_SUITE_P(DropFiles, RemoteFailedStart, ::testing::Range(size_t(0), failedStarts().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(failedStarts()[info.param].name);
                         });

}  // namespace
