/*
 * Runs the whole utility against the fake platform: a test stores a drop file, types the two names
 * as keys, then compares the exit code, the file, the screen and the standard streams. The
 * expected files come from the same builder as the input, so a change to any line other than 7 and
 * 8 shows up as a difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/screen.h"
#include "localentry/localentryName.h"
#include "localentry/localentryRun.h"
#include "platform/dosFile.h"
#include "platform/fake/fakePlatform.h"
#include "platform/fake/fakeStandardOutput.h"
#include "utilityFixture.h"

namespace {

// A drop file of the given number of lines, each naming its number, with
// blanks kept inside and at the ends.
std::string dropFile(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += " line  " + std::to_string(i) + " \r\n";
    return text;
}

std::string dropFileWithNames(int count, const std::string& first, const std::string& last) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        std::string line = " line  " + std::to_string(i) + " ";
        if (i == 7) line = first;
        if (i == 8) line = last;
        text += line + "\r\n";
    }
    return text;
}

// Starts each test with a reset platform and empty output streams, since the expected messages are
// compared against all that was written.
class LocalentryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        fakeStandardError.clear();
        fakeStandardOutput.clear();
    }

    // The exit code; 0 when the utility returns for its orderly end.
    int run(const std::string& keys) {
        return utilityRunOnKeys(localentryRun, keys, "utility");
    }
};

// Only a blank starts a new word: a letter after an apostrophe, hyphen or digit is lowered, and
// blanks inside the name stay as typed. A byte above ASCII is left alone but still counts as the
// word's first character, so the M after it becomes small.
TEST(LocalentryName, TrimmedAndCapitalised) {
    struct Case {
        const char* typed;
        const char* tidy;
    };
    const Case cases[] = {
        {"  mary ann  ", "Mary Ann"}, {"VAN DYKE", "Van Dyke"},   {"mcDONALD", "Mcdonald"},
        {"o'brien", "O'brien"},       {"anne-MARIE", "Anne-marie"}, {"   ", ""},
        {"", ""},                     {"jo  ann", "Jo  Ann"},      {"3rd ROCK", "3rd Rock"},
        {"\xe9MILE", "\xe9mile"},
    };
    for (const Case& c : cases) EXPECT_EQ(localentryTidyName(c.typed), c.tidy) << c.typed;
}

TEST_F(LocalentryTest, TwelveLineFileGetsTheNamesOnLinesSevenAndEight) {
    // Stored in capitals and read back in small letters: the name must match whatever its case.
    fakeSetFile("DORINFO.DEF", dropFile(12));
    EXPECT_EQ(run("  mary ann  \rVAN DYKE\r"), 0);
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFileWithNames(12, "Mary Ann", "Van Dyke"));
    EXPECT_EQ(screenRowTrimmed(2), "Local Mode Entry            Quorvane Computer Systems");
    // The screen keeps the name as typed, leading blanks included; only the file and the closing
    // message hold the tidied form.
    EXPECT_EQ(screenRowTrimmed(4), "Enter your FIRST Name -->  mary ann");
    EXPECT_EQ(screenRowTrimmed(5), "Enter your LAST Name  -->VAN DYKE");
    // Said below the last screen, once the terminal is given back.
    EXPECT_TRUE(fake.terminalStopped);
    EXPECT_EQ(fakeStandardOutput, "localentry: saved Mary Ann Van Dyke in dorinfo.def.\n"
                                  "Play as that user here with: rangedoor 1 dorinfo.def\n");
}

TEST_F(LocalentryTest, ShortFilesKeepTheirLength) {
    fakeSetFile("dorinfo.def", dropFile(7));
    EXPECT_EQ(run("mary\rsmith\r"), 0);
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFileWithNames(6, "", "") + "Mary\r\n");

    fakeReset();
    fakeSetFile("dorinfo.def", dropFile(6));
    EXPECT_EQ(run("mary\rsmith\r"), 0);
    // Six lines have room for neither name, yet the run still ends with 0 and the file reads as
    // before.
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFile(6));
}

TEST_F(LocalentryTest, DosTextIsReadAndWrittenWithCrLf) {
    // A lone LF, a lone CR and CR LF each end a line, and byte 1A ends the text, so the 10 behind
    // it is lost. The literal is split there because the hex escape would otherwise take in the
    // digits that follow.
    fakeSetFile("dorinfo.def", "1\n2\r3\r\n4\n5\n6\nOLD\nNAME\n9\x1a" "10\r\n");
    EXPECT_EQ(run("   \rdoe\r"), 0);
    EXPECT_EQ(fakeFile("dorinfo.def"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\nDoe\r\n9\r\n");
}

// A missing file is made: a local DORINFO with the names typed, which the
// door's DORINFO reader takes as a local caller of that name.
TEST_F(LocalentryTest, MissingFileIsMadeForLocalPlay) {
    EXPECT_EQ(run("mary\r\r"), 0);
    EXPECT_EQ(fakeFile("dorinfo.def"),
              "LOCAL PLAY\r\nSYSOP\r\n\r\nCOM0\r\n0 BAUD,N,8,1\r\n0\r\nMary\r\n\r\nLocal\r\n2\r\n100\r\n60\r\n-1\r\n");
    // This notice takes a row of its own, so the first prompt stands on row 5 instead of row 4.
    EXPECT_EQ(screenRowTrimmed(3), "dorinfo.def is missing; a new one is made for local play.");
    EXPECT_EQ(screenRowTrimmed(5), "Enter your FIRST Name -->mary");
    EXPECT_EQ(fakeStandardOutput, "localentry: made dorinfo.def for local play, with Mary.\n"
                                  "Play as that user here with: rangedoor 1 dorinfo.def\n");
    EXPECT_EQ(fakeStandardError, "");
}

// No terminal: the file is read first (an unreadable one is told as such),
// then the names cannot be asked for, and nothing is written or made.
TEST_F(LocalentryTest, WithoutATerminalNothingIsAskedOrWritten) {
    fake.headless = true;
    fakeSetFile("dorinfo.def", dropFile(12));
    EXPECT_EQ(run(""), localentryErrorNoTerminal);
    EXPECT_EQ(fakeStandardError.find("localentry: asks for the names on a terminal, and there is none"), 0u);
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFile(12));

    // The same without a file: the default one must not be made before the terminal is known to be
    // there.
    fakeReset();
    fake.headless = true;
    EXPECT_EQ(run(""), localentryErrorNoTerminal);
    EXPECT_FALSE(fakeHasFile("dorinfo.def"));
}

TEST_F(LocalentryTest, UnreadableFileEndsWithItsErrorCode) {
    fakeSetFile("dorinfo.def", dropFile(12));
    fake.failNextRead = fileErrorRead;
    // No keys are given, so a prompt reached before the error would stall and fail the test.
    EXPECT_EQ(run(""), fileErrorRead);
    EXPECT_EQ(fakeStandardError, "localentry: Can't read dorinfo.def (error 100)\n");
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFile(12));
}

TEST_F(LocalentryTest, FileTooLongForTheStoreIsRefused) {
    fakeSetFile("dorinfo.def", dropFile(51));
    // One line over the limit, refused before any name is asked for; the 50-line file below is the
    // largest accepted.
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFile(51));
    EXPECT_EQ(fakeStandardError, "localentry: dorinfo.def has more than 50 lines; it is left unchanged.\n");

    fakeReset();
    fakeSetFile("dorinfo.def", dropFile(50));
    EXPECT_EQ(run("a\rb\r"), 0);
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFileWithNames(50, "A", "B"));
}

TEST_F(LocalentryTest, WriteFailureLeavesTheOldFile) {
    fakeSetFile("dorinfo.def", dropFile(12));
    // The failure comes only when the new file is to replace the old one, after both names were
    // typed, so the old contents must survive whole.
    fake.failNextReplace = fileErrorAccessDenied;
    EXPECT_EQ(run("a\rb\r"), fileErrorAccessDenied);
    EXPECT_EQ(fakeFile("dorinfo.def"), dropFile(12));
    EXPECT_EQ(fakeStandardError, "localentry: Can't write dorinfo.def (error 5); the old file is unchanged.\n");
}

}  // namespace
