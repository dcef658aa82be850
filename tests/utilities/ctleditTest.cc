/*
 * Runs the whole control file editor on scripted keys, against a fake file store, screen and
 * standard error. A test stores a file, types the keys and then looks at the exit code, the screen
 * rows and the bytes written. The editor goes from title key to reading to the main menu, which
 * comes back after each edit until 8 leaves or 9 saves. The first six lines of the file are values
 * known by their position, and the later ones are carried through. The last test calls the menu
 * number parser directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/dosText.h"
#include "codec/screen.h"
#include "ctledit/ctleditMenu.h"
#include "ctledit/ctleditRun.h"
#include "platform/dosFile.h"
#include "platform/fake/fakePlatform.h"
#include "platform/fake/fakeStandardOutput.h"
#include "utilityFixture.h"

namespace {

const std::string controlFile =
    "SYSOPFIRST   JOHN\r\n"
    "SYSOPLAST Smith\r\n"
    "BBSNAME The Board\r\n"
    "BBSTYPE RBBS\r\n"
    "COMPORT 1\r\n"
    ";MONO\r\n"
    "; colours\r\n"
    "STARFORE 0\r\n"
    "  STATBACK   7  \r\n"
    "\r\n"
    "FILTERALLOW\t\r\n"
    "43LINE\r\n";

// Each line names its number, so a line lost, doubled or moved shows in a comparison.
std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "; line " + std::to_string(i) + "\r\n";
    return text;
}

class CtleditTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        fakeStandardError.clear();
    }

    // Runs the editor with the given keys after the title screen's key; the
    // exit code, 0 when it returns for the orderly end.
    int run(const std::string& keys) {
        return utilityRunOnKeys(ctleditRun, " " + keys, "editor");
    }

    std::string written() { return fakeFile("CLAYV.CTL"); }
};

TEST_F(CtleditTest, MenuShowsTheValuesAndSavingUnchangedKeepsEveryByte) {
    // Stored under a lower-case name while written() asks for CLAYV.CTL, so names have to match
    // whatever their case.
    fakeSetFile("clayv.ctl", controlFile);
    EXPECT_EQ(run("9\r"), 0);
    EXPECT_EQ(written(), controlFile);
    // The file has three blanks after this keyword, and two more than usual show here. Blanks past
    // the first belong to the value, which is how an unchanged save can give them back.
    EXPECT_EQ(screenRowTrimmed(3), "  1. Sysop First Name:   JOHN");
    EXPECT_EQ(screenRowTrimmed(4), "  2.  Sysop Last Name: Smith");
    EXPECT_EQ(screenRowTrimmed(5), "  3.         BBS Name: The Board");
    EXPECT_EQ(screenRowTrimmed(6), "  4.         BBS Type: RBBS");
    EXPECT_EQ(screenRowTrimmed(7), "  5.          Comport: 1");
    EXPECT_EQ(screenRowTrimmed(8), "  6.      Screen Type: COLOR");
    EXPECT_EQ(screenRowTrimmed(9), "");
    // The menu has no item 7; an empty row stands in its place.
    EXPECT_EQ(screenRowTrimmed(10), "  8.  No CHANGES");
    EXPECT_EQ(screenRowTrimmed(11), "  9.  SAVE CHANGES");
    EXPECT_EQ(screenRowTrimmed(16), " Which number to edit: 9");
    EXPECT_EQ(screenRowTrimmed(17), "Writing control file...");
}

TEST_F(CtleditTest, TitleScreenWaitsForAKeyBeforeReading) {
    // No file: the title stays on the screen under the message.
    EXPECT_EQ(run(""), fileErrorNotFound);
    EXPECT_EQ(screenRowTrimmed(6), "                              Quorvane Computer Systems");
    EXPECT_EQ(screenRowTrimmed(8), "                                 Control File Editor");
    EXPECT_EQ(screenRowTrimmed(12), "         Press any key");
    EXPECT_EQ(screenRowTrimmed(13), "Reading control file...");
    // The message itself on standard error, once the terminal is given back.
    EXPECT_EQ(screenRowTrimmed(14), "");
    EXPECT_EQ(fakeStandardError, "ctledit: Control file CLAYV.CTL is missing!\n");
    EXPECT_TRUE(fake.terminalStopped);
    EXPECT_FALSE(fakeHasFile("CLAYV.CTL"));
}

TEST_F(CtleditTest, TypedValuesAreWrittenAfterTheirKeywordsAsTheDoorReadsThem) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // Items 1 to 3 take a line of text, 4 opens the type menu where 6 is Wildcat, and 5 takes the
    // port. Item 6 takes the bare key y with no Enter, so the 9 that follows is already the main
    // menu's.
    EXPECT_EQ(run("1\rMary\r2\rVan Dyke\r3\rMy Own Board\r4\r6\r5\r2\r6\ry9\r"), 0);
    EXPECT_EQ(screenRowTrimmed(3), "  1. Sysop First Name: Mary");
    std::string rest = controlFile.substr(controlFile.find("; colours"));
    EXPECT_EQ(written(),
              "SYSOPFIRST Mary\r\nSYSOPLAST Van Dyke\r\nBBSNAME My Own Board\r\n"
              "BBSTYPE WILDCAT\r\nCOMPORT 2\r\nMONO\r\n" + rest);
}

// The line reader keeps control keys and extended keys out of a value:
// a Ctrl-Z in the file would end it for the door, a CR or LF split the line.
TEST_F(CtleditTest, ControlAndExtendedKeysTypedIntoAValueAreLeftOut) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // Ctrl-Z, escape, tab, Ctrl-A and the two-byte extended key all drop out, and the backspace
    // takes the y, which leaves "MarX". \x7f is left out too and deletes nothing, or the X would
    // be missing. The literal is split after \x1a because the hex escape would otherwise swallow
    // the "a" behind it.
    std::string typed = std::string("1\rM\x1a" "a\x1b\t\x01r") + std::string("\0;", 2) + "y\bX\x7f\r9\r";
    EXPECT_EQ(run(typed), 0);
    EXPECT_EQ(written().substr(0, written().find("\r\n")), "SYSOPFIRST MarX");
    EXPECT_EQ(screenRowTrimmed(3), "  1. Sysop First Name: MarX");
}

TEST_F(CtleditTest, ScreenTypeQuestionTakesOnlyYOrN) {
    struct Case {
        std::string line6;
        std::string keys;
        std::string written;
    };
    // Shift-F6 arrives as 0 and scan code 89, the code of 'Y': not an answer.
    const std::vector<Case> cases = {
        {";MONO", "xy", "MONO"},
        {";MONO", "Y", "MONO"},
        {"MONO", "n", ";MONO"},
        {"MONO", std::string("\0Y", 2) + "qN", ";MONO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fakeReset();
        // Five filler lines put the line under test in sixth place, since the screen type is found
        // by position and not by a keyword.
        fakeSetFile("CLAYV.CTL", "A\r\nB\r\nC\r\nD\r\nE\r\n" + c.line6 + "\r\n");
        EXPECT_EQ(run("6\r" + c.keys + "9\r"), 0);
        EXPECT_EQ(dosTextAllLines(written())[5], c.written);
    }
}

TEST_F(CtleditTest, ScreenTypeIsMonoUnlessLineSixIsExactlyTheComment) {
    for (std::string line6 : {"", "MONO", " ;MONO", ";mono", "COLOR"}) {
        SCOPED_TRACE(line6);
        fakeReset();
        fakeSetFile("CLAYV.CTL", "A\r\nB\r\nC\r\nD\r\nE\r\n" + line6 + "\r\n");
        EXPECT_EQ(run("9\r"), 0);
        EXPECT_EQ(screenRowTrimmed(8), "  6.      Screen Type: MONO");
        EXPECT_EQ(dosTextAllLines(written())[5], "MONO");
    }
}

TEST_F(CtleditTest, NumbersNotOnTheMainMenuShowItAgain) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // 7, 0, 10 and text are no choice; a following 1 is still taken as the item.
    EXPECT_EQ(run("7\r0\r10\rabc\r\r9 \r1\rAnn\r9\r"), 0);
    EXPECT_EQ(dosTextAllLines(written())[0], "SYSOPFIRST Ann");
}

TEST_F(CtleditTest, BbsTypeMenuRepeatsUntilOneToTen) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // 0, 11 and text show the type menu again; 8 goes back with the type unchanged.
    EXPECT_EQ(run("4\r0\r11\rx\r8\r9\r"), 0);
    EXPECT_EQ(written(), controlFile);
    EXPECT_EQ(screenRowTrimmed(6), "  4.         BBS Type: RBBS");

    // 8 is missing from the table because it goes back and picks no type.
    const struct {
        int choice;
        const char* word;
    } types[] = {{1, "RBBS"},    {2, "QUICK"},   {3, "PCB12"}, {4, "WWIV"},   {5, "PHOENIX"},
                 {6, "WILDCAT"}, {7, "PCB14"},   {9, "DOOR32"}, {10, "DOORSYS"}};
    for (const auto& type : types) {
        SCOPED_TRACE(type.choice);
        fakeReset();
        fakeSetFile("CLAYV.CTL", controlFile);
        EXPECT_EQ(run("4\r" + std::to_string(type.choice) + "\r9\r"), 0);
        EXPECT_EQ(dosTextAllLines(written())[3], std::string("BBSTYPE ") + type.word);
    }
}

TEST_F(CtleditTest, BbsTypeMenuScreen) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // The program is left waiting at the type menu.
    fakeType(" 4\r");
    // The keys run out while the menu waits for its answer, and the stall thrown then leaves the
    // menu on the screen to be read.
    EXPECT_THROW(ctleditRun(), FakeStall);
    EXPECT_EQ(screenRowTrimmed(1), "");
    EXPECT_EQ(screenRowTrimmed(2), "   1. RBBS");
    EXPECT_EQ(screenRowTrimmed(7), "   6. Wildcat");
    EXPECT_EQ(screenRowTrimmed(8), "   7. PCB14");
    // Choice 8 has no row of its own: 9 follows directly on 7.
    EXPECT_EQ(screenRowTrimmed(9), "   9. DOOR32.SYS");
    EXPECT_EQ(screenRowTrimmed(10), "  10. DOOR.SYS");
    EXPECT_EQ(screenRowTrimmed(11), "");
    EXPECT_EQ(screenRowTrimmed(12), "Enter BBS Type:");
}

TEST_F(CtleditTest, NoChangesLeavesTheFileAlone) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // The typed name lives in memory until 9 saves it; leaving with 8 drops it.
    EXPECT_EQ(run("1\rMary\r8\r"), 0);
    EXPECT_EQ(written(), controlFile);
    EXPECT_EQ(screenRowTrimmed(17), " No changes made");
}

TEST_F(CtleditTest, EveryLineReadIsWrittenBack) {
    fakeSetFile("CLAYV.CTL", numberedLines(15));
    EXPECT_EQ(run("9\r"), 0);
    std::vector<std::string> lines = dosTextAllLines(written());
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[5], "MONO");
    EXPECT_EQ(written().substr(written().find("; line 7")),
              numberedLines(15).substr(numberedLines(15).find("; line 7")));

    fakeReset();
    // 200 lines is the most the editor takes, and none may be cut off.
    fakeSetFile("CLAYV.CTL", numberedLines(200));
    EXPECT_EQ(run("9\r"), 0);
    EXPECT_EQ(dosTextAllLines(written()).size(), 200u);
}

TEST_F(CtleditTest, ShortFileIsPaddedToTwelveLines) {
    // Lone LF line ends and a Ctrl-Z are read as DOS text; CR LF is written.
    fakeSetFile("CLAYV.CTL", "SYSOPFIRST Jo\nSYSOPLAST\n\x1a" "BBSNAME lost\r\n");
    EXPECT_EQ(run("9\r"), 0);
    EXPECT_EQ(screenRowTrimmed(4), "  2.  Sysop Last Name:");
    EXPECT_EQ(screenRowTrimmed(5), "  3.         BBS Name:");
    EXPECT_EQ(written(),
              "SYSOPFIRST Jo\r\nSYSOPLAST \r\nBBSNAME \r\nBBSTYPE \r\nCOMPORT \r\nMONO\r\n"
              "\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(CtleditTest, FileTooLongForTheStoreIsRefused) {
    // One line over the limit. The editor stops before its menu, because saving a part of the file
    // would lose the rest.
    fakeSetFile("CLAYV.CTL", numberedLines(201));
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(written(), numberedLines(201));
    EXPECT_EQ(fakeStandardError, "ctledit: Control file CLAYV.CTL has more than 200 lines; it is left unchanged.\n");
}

TEST_F(CtleditTest, UnreadableFileEndsWithItsErrorCode) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // The file system's error code comes out both as the exit code and in the message.
    fake.failNextRead = fileErrorAccessDenied;
    EXPECT_EQ(run(""), fileErrorAccessDenied);
    EXPECT_EQ(fakeStandardError, "ctledit: Can't read control file CLAYV.CTL (error 5)\n");
    EXPECT_EQ(written(), controlFile);
}

TEST_F(CtleditTest, WriteFailureLeavesTheOldFile) {
    fakeSetFile("CLAYV.CTL", controlFile);
    // The new text replaces the old file in one step, so when that step fails the old bytes are
    // still whole.
    fake.failNextReplace = fileErrorWrite;
    EXPECT_EQ(run("1\rMary\r9\r"), fileErrorWrite);
    EXPECT_EQ(written(), controlFile);
    EXPECT_EQ(screenRowTrimmed(17), "Writing control file...");
    EXPECT_EQ(fakeStandardError,
              "ctledit: Can't write control file CLAYV.CTL (error 101); the old file is unchanged.\n");
}

TEST(CtleditNumber, WholeNumbersOnly) {
    struct Case {
        const char* text;
        int number;
    };
    // Blanks before the digits are skipped, but anything behind them, even a blank, makes the line
    // no choice. Signs, $ and tabs are refused too.
    const Case cases[] = {
        {"9", 9},
        {"  4", 4},
        {"007", 7},
        {"", ctleditNoChoice},
        {"   ", ctleditNoChoice},
        {"9 ", ctleditNoChoice},
        {"+9", ctleditNoChoice},
        {"-1", ctleditNoChoice},
        {"1a", ctleditNoChoice},
        {"$9", ctleditNoChoice},
        {"\t9", ctleditNoChoice},
    };
    for (const Case& c : cases) EXPECT_EQ(ctleditNumberFromLine(c.text), c.number) << c.text;
    // A figure too large for any counter is no menu's number, not a wrapped one.
    EXPECT_NE(ctleditNumberFromLine("4294967305"), 9);
    // Too large for 64 bits as well; the answer must still lie above the highest main menu item.
    EXPECT_GT(ctleditNumberFromLine("99999999999999999999"), 9);
}

}  // namespace
