// The sysop's utilities as the sysop uses them: started on a terminal in the
// door's folder, driven by keys, their files checked byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/localFixture.h"

namespace {

// The uneven text is deliberate, because the tests compare the saved file byte for byte: runs of
// spaces, a tab, a blank line, a remark and a switched-off MONO line must each come back exactly
// unless the item they hold was edited.
const std::string controlFile =
    "SYSOPFIRST   JOHN\r\n"
    "SYSOPLAST Smith\r\n"
    "BBSNAME The Board\r\n"
    "BBSTYPE RBBS\r\n"
    "COMPORT 1\r\n"
    ";MONO\r\n"
    "; colours of the status line\r\n"
    "STARFORE 0\r\n"
    "  STATBACK   7  \r\n"
    "\r\n"
    "FILTERALLOW\t\r\n"
    "43LINE\r\n"
    "COLOR1\r\n"
    "QUIET\r\n";

// The user's first and last name are the seventh and eighth lines. The padded lines around them,
// such as " 0 ", show whether a program that changes the names leaves the other lines alone.
const std::string dropFile =
    "THE BOARD\r\n"
    "ORVEL\r\n"
    "VARNE\r\n"
    "COM0\r\n"
    "0 BAUD,N,8,1\r\n"
    " 0 \r\n"
    "OLD\r\n"
    "NAME\r\n"
    "  1  \r\n"
    "1\r\n"
    "100\r\n"
    "45\r\n";

class UtilitiesTest : public LocalFixture {
protected:
    UtilitiesTest() : LocalFixture(5000) {}
};

TEST_F(UtilitiesTest, CtleditEditsEveryItemAndWritesTheWholeFile) {
    writeFile("CLAYV.CTL", controlFile);
    start({CTLEDIT_PATH});
    ASSERT_TRUE(hostWaitText(session, session.caller, "Press any key", waitMs)) << hostScreenText(session.caller);
    // The title rows are read before any key is sent, since the key brings the menu in their
    // place.
    EXPECT_EQ(hostScreenRow(session.caller, 6), "                              Quorvane Computer Systems");
    EXPECT_EQ(hostScreenRow(session.caller, 8), "                                 Control File Editor");

    type(" ", "Which number to edit:");
    // The three spaces after SYSOPFIRST in the file do not reach the menu; they must still be
    // there after saving.
    EXPECT_EQ(hostScreenRow(session.caller, 3), "  1. Sysop First Name:   JOHN");
    EXPECT_EQ(hostScreenRow(session.caller, 4), "  2.  Sysop Last Name: Smith");
    EXPECT_EQ(hostScreenRow(session.caller, 5), "  3.         BBS Name: The Board");
    EXPECT_EQ(hostScreenRow(session.caller, 6), "  4.         BBS Type: RBBS");
    EXPECT_EQ(hostScreenRow(session.caller, 7), "  5.          Comport: 1");
    EXPECT_EQ(hostScreenRow(session.caller, 8), "  6.      Screen Type: COLOR");
    EXPECT_EQ(hostScreenRow(session.caller, 10), "  8.  No CHANGES");
    EXPECT_EQ(hostScreenRow(session.caller, 11), "  9.  SAVE CHANGES");
    EXPECT_EQ(hostScreenRow(session.caller, 16), " Which number to edit:");

    // A mistyped letter taken back with the backspace key.
    type("2\r", "Enter Sysop Last Name:");
    // The byte 7f takes back the j, so "Van Dyj" becomes "Van Dy" and "ke" completes it. The
    // escape ends there because k is no hexadecimal digit; a letter from a to f would become part
    // of it.
    type("Van Dyj\x7fke\r", "2.  Sysop Last Name: Van Dyke");

    type("4\r", "Enter BBS Type:");
    EXPECT_EQ(hostScreenRow(session.caller, 2), "   1. RBBS");
    EXPECT_EQ(hostScreenRow(session.caller, 7), "   6. Wildcat");
    EXPECT_EQ(hostScreenRow(session.caller, 9), "   9. DOOR32.SYS");
    // 11 is not a type: the type menu comes again.
    type("11\r", "Enter BBS Type:");
    // The type menu spells this entry "Wildcat", so the capitals can only match the main menu
    // after the choice was taken.
    type("6\r", "Type: WILDCAT");

    type("5\r", "What Com port does your BBS use:");
    type("2\r", "Comport: 2");
    type("6\r", "Are you running a monochrome monitor (y/n)");
    // The x is not an answer and is passed over; the y counts at once, without a return.
    type("xy", "Screen Type: MONO");
    // Not a number: the menu only shows again, and 9 there saves.
    hostSend(session, "seven\r9\r");
    expectEnded(0);
    // Edited items are rewritten with one space after the keyword, the untouched SYSOPFIRST keeps
    // its three, and ";MONO" turns into MONO on its own line. From the colours remark on, the old
    // text is expected unchanged, COLOR1 included.
    EXPECT_EQ(readFile("CLAYV.CTL"),
              "SYSOPFIRST   JOHN\r\nSYSOPLAST Van Dyke\r\nBBSNAME The Board\r\n"
              "BBSTYPE WILDCAT\r\nCOMPORT 2\r\nMONO\r\n" +
                  controlFile.substr(controlFile.find("; colours")));
}

TEST_F(UtilitiesTest, CtleditNoChangesLeavesTheFile) {
    writeFile("clayv.ctl", controlFile);
    start({CTLEDIT_PATH});
    type(" ", "Which number to edit:");
    type("1\r", "Enter Sysop First Name:");
    // The menu must show the new name first, otherwise an unchanged file would not prove that 8
    // discards an edit.
    type("Mary\r", "1. Sysop First Name: Mary");
    type("8\r", "No changes made");
    expectEnded(0);
    EXPECT_EQ(readFile("clayv.ctl"), controlFile);
}

TEST_F(UtilitiesTest, CtleditCtrlCAtTheMenuGivesTheTerminalBack) {
    writeFile("CLAYV.CTL", controlFile);
    start({CTLEDIT_PATH});
    type(" ", "Which number to edit:");
    type("1\r", "Enter Sysop First Name:");
    type("Mary\r", "1. Sysop First Name: Mary");
    // Checked while the editor runs, so that the same check after the exit shows modes being
    // restored and not merely never changed.
    EXPECT_FALSE(hostTermiosSane(session.proc.caller)) << "the editor reads keys one by one";
    hostSend(session, "\x03");
    int code = hostWaitExit(session, waitMs);
    // hostWaitExit gives -1 on a timeout, which would pass the check against 0 below.
    EXPECT_NE(code, -1) << "still running after Ctrl-C";
    EXPECT_NE(code, 0);
    EXPECT_TRUE(hostTermiosSane(session.proc.caller));
    EXPECT_TRUE(session.caller.cursorVisible);
    EXPECT_EQ(readFile("CLAYV.CTL"), controlFile);
}

TEST_F(UtilitiesTest, CtleditWithoutAControlFileSaysSoAndWritesNothing) {
    start({CTLEDIT_PATH});
    type(" ", "Control file CLAYV.CTL is missing!");
    expectEnded(2);
    EXPECT_EQ(readFile("CLAYV.CTL"), "<missing>");
}

TEST_F(UtilitiesTest, LocalentryPutsTheTidiedNamesIntoTheDropFile) {
    writeFile("DORINFO.DEF", dropFile);
    start({LOCALENTRY_PATH});
    ASSERT_TRUE(hostWaitText(session, session.caller, "Enter your FIRST Name -->", waitMs)) << hostScreenText(session.caller);
    EXPECT_EQ(hostScreenRow(session.caller, 2), "Local Mode Entry            Quorvane Computer Systems");
    type("  mary ann  \r", "Enter your LAST Name  -->");
    // The typed leading spaces are echoed as they are; tidying shows only in the file.
    EXPECT_EQ(hostScreenRow(session.caller, 4), "Enter your FIRST Name -->  mary ann");
    hostSend(session, "mcDONALD\r");
    expectEnded(0);
    std::string expected = dropFile;
    // The 9 is the length of the replaced text: OLD, the two line-end characters and NAME.
    expected.replace(expected.find("OLD\r\nNAME"), 9, "Mary Ann\r\nMcdonald");
    EXPECT_EQ(readFile("DORINFO.DEF"), expected);
}

// A sysop trying the door by hand with no host: localentry makes the drop
// file, says so, and the door plays as the user typed with the command it
// names.
TEST_F(UtilitiesTest, LocalentryWithoutADropFileMakesOneTheDoorPlaysFrom) {
    start({LOCALENTRY_PATH});
    ASSERT_TRUE(hostWaitText(session, session.caller, "dorinfo.def is missing; a new one is made for local play.", waitMs))
        << hostScreenText(session.caller);
    type("mary ann\r", "Enter your LAST Name  -->");
    hostSend(session, "mcdonald\r");
    expectEnded(0);
    // The closing lines are printed just before the exit, so the terminal is read a little longer
    // before the screen is taken.
    hostPump(session, 100);
    std::string seen = hostScreenText(session.caller);
    EXPECT_NE(seen.find("localentry: made dorinfo.def for local play, with Mary Ann Mcdonald."), std::string::npos) << seen;
    EXPECT_NE(seen.find("Play as that user here with: rangedoor 1 dorinfo.def"), std::string::npos) << seen;
    ASSERT_NE(readFile("dorinfo.def"), "<missing>");

    hostClose(session);
    // The control file names another type of drop file, so the log line checked below shows that
    // the file given on the command line is the one used.
    writeFile("CLAYV.CTL", "BBSTYPE DOOR32\r\n");
    writeFile("RANKS.CLV", "");
    start({RANGEDOOR_PATH, "1", "dorinfo.def"});
    const std::string started = "node 1 pid ";
    // The door keeps running, so its log is polled every 50 ms instead of waiting for an exit.
    // Pumping also keeps reading the door's output, which could otherwise fill the line and stall
    // it.
    for (int waited = 0; waited < waitMs && readFile("CLAYV.LOG").find(" start: ") == std::string::npos; waited += 50) {
        hostPump(session, 50);
    }
    std::string log = readFile("CLAYV.LOG");
    EXPECT_NE(log.find(started), std::string::npos) << log;
    EXPECT_NE(log.find("start: MARY ANN MCDONALD, drop file dorinfo.def"), std::string::npos) << log;
}

}  // namespace
