/*
 * Checks the rankings bulletin in its plain, ANSI, web page and JSON forms, from the text
 * functions up to the files that a save or the /BULLETIN switch writes. One table of three players
 * is kept here as entries, as rankings file and as both expected texts, so a change to one of them
 * must be made in all. The file tests work on the fake platform: they put files in, run a save or
 * the command switches, then compare files, output, exit code and held locks. A save refreshes
 * just the bulletin files already there, while the switch creates all four.
 */
#include "ranks/bulletin.h"

#include "codec/textUtil.h"
#include "game/commandSwitches.h"
#include "gameFixture.h"
#include "platform/fake/fakeStandardOutput.h"
#include "program/programInfo.h"
#include "ranks/rankingsJson.h"
#include "ranks/rankingsPage.h"

static std::string blanks(size_t n) { return std::string(n, ' '); }

// Best score first, the order in which the rankings file and the bulletins list them.
static const RankEntry threePlayers[] = {
    {6000, "JANE DOE", "Sharpshooter"}, {4200, "BO", "Novice"}, {0, "CARL", "Chump"}};

// Three lines for each player: score, name, title.
static const std::string rankingsOfThree = "6000\r\nJANE DOE\r\nSharpshooter\r\n4200\r\nBO\r\nNovice\r\n0\r\nCARL\r\nChump\r\n";

static const std::string plainHead = "\r\n" + blanks(34) + "Clayvorantis\r\n" + blanks(22) +
                                     "V A Z A D O D A D E D U     Rankings\r\n"
                                     "\r\n"
                                     "  Place    Score     Name                          Title\r\n"
                                     "  -----    -----     ----                          -----\r\n";

// The score is right-aligned in 9 columns and the name padded to 30, so JANE DOE with 8 letters
// takes 22 blanks. The head is kept apart because the empty table uses it too.
static const std::string plainOfThree = plainHead +
                                        "     1.     6000     JANE DOE" + blanks(22) + "Sharpshooter\r\n" +
                                        "     2.     4200     BO" + blanks(28) + "Novice\r\n" +
                                        "     3.        0     CARL" + blanks(26) + "Chump\r\n"
                                        "\r\n";

// The same visible text as plainOfThree with colour sequences put in. It begins and ends with a
// reset, so that no colour runs on into what the terminal shows next.
static const std::string ansiOfThree =
    "\x1b[0m\r\n"
    "\x1b[1;33m" + blanks(34) + "Clayvorantis\r\n"
    "\x1b[0;36m" + blanks(22) + "V A Z A D O D A D E D U     Rankings\r\n"
    "\r\n"
    "\x1b[1;37m  Place    Score     Name                          Title\r\n"
    "\x1b[0;36m  -----    -----     ----                          -----\r\n"
    "\x1b[0;37m     1.\x1b[1;33m     6000\x1b[1;36m     JANE DOE" + blanks(22) + "\x1b[0;32mSharpshooter\r\n"
    "\x1b[0;37m     2.\x1b[1;33m     4200\x1b[1;36m     BO" + blanks(28) + "\x1b[0;32mNovice\r\n"
    "\x1b[0;37m     3.\x1b[1;33m        0\x1b[1;36m     CARL" + blanks(26) + "\x1b[0;32mChump\r\n"
    "\r\n"
    "\x1b[0m";

TEST(GameBulletin, TheTwoFilesByteForByte) {
    EXPECT_EQ(bulletinPlainText(threePlayers, 3), plainOfThree);
    EXPECT_EQ(bulletinAnsiText(threePlayers, 3), ansiOfThree);
}

TEST(GameBulletin, AnEmptyTableSaysSo) {
    // With a count of 0 the entries may be null.
    EXPECT_EQ(bulletinPlainText(nullptr, 0), plainHead + "  No one has played yet.\r\n\r\n");
    EXPECT_NE(bulletinAnsiText(nullptr, 0).find("\x1b[0;37m  No one has played yet.\r\n\r\n\x1b[0m"), std::string::npos);
}

// Every line of the plain file: CR LF only at its end, no control
// characters, no trailing blanks, at most 79 columns.
static void expectReadable(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A fatal check, because npos + 2 would wrap round to 1 and the loop would start over
        // without end. It leaves this function only; the calling test goes on.
        ASSERT_NE(end, std::string::npos) << "an unterminated last line";
        std::string line = text.substr(start, end - start);
        EXPECT_LE(line.size(), 79u) << line;
        // back() must not be called on an empty string.
        if (!line.empty()) {
            EXPECT_NE(line.back(), ' ') << line;
        }
        // Read as unsigned so that characters above 127 pass instead of turning negative. A CR or
        // LF on its own is caught here, being below 32.
        for (unsigned char ch : line) EXPECT_TRUE(ch >= 32 && ch != 127) << line;
        start = end + 2;
    }
}

TEST(GameBulletin, NamesAndTitlesCannotBreakTheLayoutOrTheTerminal) {
    // A row too wide in each column, one with control characters, an empty one and an ordinary one
    // after them. The lowest int is written as a subtraction because 2147483648 does not fit an
    // int. It stands first: rows are numbered in the order given, not sorted.
    const RankEntry odd[] = {
        {-2147483647 - 1, std::string(40, 'N'), std::string(40, 'T')},
        {12, "EVIL\x1b[2J\x1aNAME", "Title\x07\r\n"},
        {5, "", ""},
        {1, "ANN", "Chump"}};
    std::string plain = bulletinPlainText(odd, 4);
    expectReadable(plain);
    // The 40-character name shows its first 30; the title ends at column 79.
    EXPECT_NE(plain.find("     1.-2147483648     " + std::string(30, 'N') + std::string(26, 'T') + "\r\n"),
              std::string::npos);
    // Each control character becomes one question mark, so the columns hold: EVIL?[2J?NAME is 13
    // characters and takes 17 blanks to reach 30.
    EXPECT_NE(plain.find("     2.       12     EVIL?[2J?NAME" + blanks(17) + "Title???\r\n"), std::string::npos);
    // With no name and no title the row ends at the score, without the padding.
    EXPECT_NE(plain.find("\r\n     3.        5\r\n"), std::string::npos);

    std::string ansi = bulletinAnsiText(odd, 4);
    EXPECT_EQ(ansi.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(ansi.find('\x1a'), std::string::npos);
    EXPECT_EQ(ansi.find('\x07'), std::string::npos);
    // Taken out of its colour sequences, the ANSI file reads as the plain one.
    std::string stripped;
    // Skips from each escape to the m that ends a colour sequence; the loop's own step then passes
    // the m. This relies on the checks above, which rule out the names' other sequences.
    for (size_t i = 0; i < ansi.size(); ++i) {
        if (ansi[i] == '\x1b') {
            i = ansi.find('m', i);
            continue;
        }
        stripped += ansi[i];
    }
    EXPECT_EQ(stripped, plain);
}

class GameBulletinFiles : public ::testing::Test {
protected:
    // Tests with several cases call this again to start each from a clean game and empty output.
    void SetUp() override {
        resetGame();
        fakeStandardOutput.clear();
        fakeStandardError.clear();
    }
    // Gives the exit code if the switches end the program, or -1 if they return and the start goes
    // on.
    int run(std::vector<std::string> args) {
        fake.args = std::move(args);
        return exitCodeOf([] { answerCommandSwitches(); });
    }
};

// The web files as the door makes them at the fake's date and time.
static std::string pageOf(const RankEntry* entries, int count, const std::string& board = "") {
    // Made by the door's own page function, so comparing with it checks which players, board name
    // and time reach the file, not how the page is laid out. It holds because the fake clock gives
    // the same time here as during the run.
    LogDateTime now{};
    logDateTimeNow(now);
    return rankingsPageText(entries, count, {}, board, now, CLAYV_VERSION);
}

static std::string jsonOf(const RankEntry* entries, int count) {
    LogDateTime now{};
    logDateTimeNow(now);
    return rankingsJsonText(entries, count, {}, now, CLAYV_VERSION);
}

TEST_F(GameBulletinFiles, ASaveRefreshesTheFilesThatExistAndCreatesNone) {
    // Some names are in small letters: a file counts as existing whatever its case.
    const std::vector<std::vector<std::string>> cases = {
        {"ranks.ans"}, {"RANKS.ASC"}, {"RANKS.ASC", "RANKS.ANS"}, {"ranks.htm"}, {"RANKS.JSON"},
        {"RANKS.ASC", "RANKS.ANS", "RANKS.HTM", "RANKS.JSON"}};
    for (const std::vector<std::string>& existing : cases) {
        SetUp();
        std::string label;
        for (const std::string& name : existing) label += name + " ";
        // The title Crack Shot is what this node loads. The other node's file below has
        // Sharpshooter, and the expected result does too, so the save must read the file again
        // instead of writing back its loaded copy.
        fakeSetFile("RANKS.CLV", "6000\r\nJANE DOE\r\nCrack Shot\r\n4200\r\nBO\r\nNovice\r\n");
        for (const std::string& name : existing) fakeSetFile(name, "old");
        // CARL's first game, saved after JANE DOE's better one.
        gameState.playerName = "CARL";
        loadRankings();
        addPlayerIfNew();
        gameState.totalScore = 0;
        gameState.playerTitle = "Chump";
        recordBestScore();
        // Another node's save meanwhile, which the bulletin shows too.
        fakeSetFile("RANKS.CLV", "6000\r\nJANE DOE\r\nSharpshooter\r\n4200\r\nBO\r\nNovice\r\n");
        // Set to zero just before the save, so that lookups made by the loading above are not
        // counted.
        fake.folderListings = fake.unlistedLookups = 0;
        saveRankings();
        EXPECT_EQ(fakeFile("RANKS.CLV"), rankingsOfThree) << label;
        // Every name of the save, the hall of fame's and the bulletin's
        // included, is looked up in one listing of the folder.
        EXPECT_EQ(fake.folderListings, 1) << label;
        EXPECT_EQ(fake.unlistedLookups, 0) << label;
        // Names are compared in capitals, since the cases spell some in small letters. A file that
        // was not there before must still be missing after the save.
        auto has = [&](const char* name) {
            for (const std::string& one : existing) {
                if (upperCase(one) == name) return true;
            }
            return false;
        };
        EXPECT_EQ(fakeFile("RANKS.ASC"), has("RANKS.ASC") ? plainOfThree : "<missing>") << label;
        EXPECT_EQ(fakeFile("RANKS.ANS"), has("RANKS.ANS") ? ansiOfThree : "<missing>") << label;
        EXPECT_EQ(fakeFile("RANKS.HTM"), has("RANKS.HTM") ? pageOf(threePlayers, 3) : "<missing>") << label;
        EXPECT_EQ(fakeFile("RANKS.JSON"), has("RANKS.JSON") ? jsonOf(threePlayers, 3) : "<missing>") << label;
        // The save must have given its lock back.
        EXPECT_EQ(fake.locksHeld, 0);
    }
}

TEST_F(GameBulletinFiles, ARefreshThatFailsLeavesThatFileAndStillWritesTheOther) {
    fakeSetFile("RANKS.ASC", "old");
    fakeSetFile("RANKS.ANS", "old");
    // Fails one replacement, the first, which is that of RANKS.ASC. The error is still returned
    // although the ANSI file after it is written.
    fake.failNextReplace = 101;
    EXPECT_EQ(bulletinRefresh(threePlayers, 3), 101);
    EXPECT_EQ(fakeFile("RANKS.ASC"), "old");
    EXPECT_EQ(fakeFile("RANKS.ANS"), ansiOfThree);
    EXPECT_NE(fakeFile("CLAYV.LOG").find(" RANKS.ASC: cannot be written, write error or disk full (error 101); the old bulletin is kept"),
              std::string::npos) << fakeFile("CLAYV.LOG");
}

// The page carries the board's name from the control file's BBSNAME line as
// the door reads it (its word, upper-cased; the last line counts), whether
// the door or a command writes it; without the file or the line it names
// no board.
TEST_F(GameBulletinFiles, ThePageNamesTheBoardOfTheControlFile) {
    const struct {
        const char* control;   // nullptr: no CLAYV.CTL
        const char* board;
    } cases[] = {
        {nullptr, ""},
        {"BBSTYPE RBBS\r\n", ""},
        {"BBSNAME first\r\n; BBSNAME commented\r\nbbsname The_Pit extra\r\n", "THE_PIT"},
    };
    // In the last case the line behind the semicolon does not count, the keyword is found in small
    // letters, and the second word, extra, is left out.
    for (const auto& c : cases) {
        fake.files.erase("CLAYV.CTL");
        if (c.control != nullptr) fakeSetFile("CLAYV.CTL", c.control);
        fakeSetFile("RANKS.CLV", rankingsOfThree);
        EXPECT_EQ(run({"/BULLETIN"}), 0);
        EXPECT_EQ(fakeFile("RANKS.HTM"), pageOf(threePlayers, 3, c.board)) << c.board;
        // Looks for the markup itself, because pageOf comes from the same function as the file and
        // would agree with it even if the name were missing.
        bool named = fakeFile("RANKS.HTM").find("<p class=\"board-name\">THE_PIT</p>") != std::string::npos;
        EXPECT_EQ(named, *c.board != 0) << c.board;
    }
    // The name is kept outside the fixture; left set, it could turn up in the pages of later
    // tests, which expect no board.
    bulletinSetBoardName("");
}

TEST_F(GameBulletinFiles, TheSwitchWritesAllFourIntoTheDoorFolderOrTheFolderGiven) {
    fakeSetFile("RANKS.CLV", rankingsOfThree);
    // None of the four files exists yet: unlike a save, the switch creates them. It is accepted in
    // small letters too.
    EXPECT_EQ(run({"/bulletin"}), 0);
    EXPECT_EQ(fakeFile("RANKS.ASC"), plainOfThree);
    EXPECT_EQ(fakeFile("RANKS.ANS"), ansiOfThree);
    EXPECT_EQ(fakeFile("RANKS.HTM"), pageOf(threePlayers, 3));
    EXPECT_EQ(fakeFile("RANKS.JSON"), jsonOf(threePlayers, 3));
    EXPECT_EQ(fakeStandardOutput, "Wrote RANKS.ASC, RANKS.ANS, RANKS.HTM and RANKS.JSON (3 players)\n");
    EXPECT_EQ(fake.locksHeld, 0);

    // Removed so that the checks below can tell that the second run wrote to the given folder
    // alone.
    for (const char* name : {"RANKS.ASC", "RANKS.ANS", "RANKS.HTM", "RANKS.JSON"}) fake.files.erase(name);
    fakeStandardOutput.clear();
    // The folder ends in a slash, which must not be doubled; the next test gives one without, and
    // a slash is put in.
    EXPECT_EQ(run({"/BULLETIN", "/bbs/text/"}), 0);
    EXPECT_EQ(fakeFile("/bbs/text/RANKS.ASC"), plainOfThree);
    EXPECT_EQ(fakeFile("/bbs/text/RANKS.ANS"), ansiOfThree);
    EXPECT_EQ(fakeFile("/bbs/text/RANKS.HTM"), pageOf(threePlayers, 3));
    EXPECT_EQ(fakeFile("/bbs/text/RANKS.JSON"), jsonOf(threePlayers, 3));
    EXPECT_FALSE(fakeHasFile("RANKS.ASC"));
    EXPECT_FALSE(fakeHasFile("RANKS.HTM"));
    EXPECT_EQ(fakeStandardOutput, "Wrote /bbs/text/RANKS.ASC, /bbs/text/RANKS.ANS, /bbs/text/RANKS.HTM and "
                                  "/bbs/text/RANKS.JSON (3 players)\n");
    EXPECT_EQ(fakeStandardError, "");
}

TEST_F(GameBulletinFiles, TheSwitchFailsWithTheFileErrorCodeAndAMessage) {
    // An empty rankings file is valid, so the third case gets as far as writing and stops at the
    // first file. Unlike a refresh, the switch does not go on to the others after a failure, so
    // none of the four may exist.
    struct Case {
        const char* rankings;  // nullptr: no RANKS.CLV
        int failReplace;
        int code;
        const char* message;
    } cases[] = {
        {nullptr, 0, 2, "rangedoor: can't read RANKS.CLV (error 2)\n"},
        {"x\r\n", 0, 106, "rangedoor: RANKS.CLV line 1: the score is not a whole number (error 106)\n"},
        {"", 101, 101, "rangedoor: can't write out/RANKS.ASC; the old file is unchanged (error 101)\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.rankings != nullptr) fakeSetFile("RANKS.CLV", c.rankings);
        fake.failNextReplace = c.failReplace;
        EXPECT_EQ(run({"/BULLETIN", "out"}), c.code);
        EXPECT_EQ(fakeStandardError, c.message);
        EXPECT_EQ(fakeStandardOutput, "");
        for (const char* name : {"out/RANKS.ASC", "out/RANKS.ANS", "out/RANKS.HTM", "out/RANKS.JSON"}) {
            EXPECT_FALSE(fakeHasFile(name)) << name;
        }
        EXPECT_EQ(fake.locksHeld, 0);
    }
}

TEST_F(GameBulletinFiles, VersionAndHelpAnswerOnStandardOutputAndEveryOtherStartGoesOn) {
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(fakeStandardOutput, std::string("rangedoor (Clayvorantis) ") + CLAYV_VERSION + "\n");
    fakeStandardOutput.clear();
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(fakeStandardOutput, rangedoorUsage);
    EXPECT_EQ(fakeStandardOutput.rfind("Usage: rangedoor ", 0), 0u);
    fakeStandardOutput.clear();
    // These are not answered here and leave the start to go on.
    for (const char* other : {"1", "/S", "?"}) {
        EXPECT_EQ(run({other}), -1) << other;
    }
    // What only looks like a switch, and /WATCH without its node: the usage
    // on standard error, exit code 2.
    for (const char* wrong : {"--VERSION", "-h", "/BULLETINS", "/watch"}) {
        fakeStandardError.clear();
        EXPECT_EQ(run({wrong}), 2) << wrong;
        // One side is made a std::string so that the texts are compared, not the pointers.
        EXPECT_EQ(fakeStandardError, std::string("rangedoor: ") +
                                         (wrong == std::string("/watch") ? "/WATCH needs a node number"
                                                                         : std::string("unknown option ") + wrong) +
                                         "\n" + rangedoorUsage);
    }
    EXPECT_EQ(fakeStandardOutput, "");
    // No start tried here may leave a file behind, not even a log.
    EXPECT_TRUE(fake.files.empty());
}

TEST_F(GameBulletinFiles, TheHallOfFamesWinnersFollowTheTableAndALargeFileIsCounted) {
    // After a first date, each closing has its date, its number of players and three lines for
    // each, the winner first. The one of 2026-11-01 has no players and so gets no row.
    fakeSetFile("FAME.CLV",
                "2026-12-01\r\n2026-12-01\r\n2\r\n61000\r\nAnn\x1b[2J Smith\r\nRinger\r\n500\r\nBo\r\nChump\r\n"
                "2026-11-01\r\n0\r\n2026-10-01\r\n1\r\n-3\r\n" + std::string(40, 'N') + "\r\n" + std::string(40, 'T') +
                "\r\n");
    // The names come cleaned from the file; a long title stops at column 79.
    std::string plain = bulletinPlainText(threePlayers, 3);
    // The escape character is dropped here, not replaced by a question mark: Ann[2J Smith has 12
    // characters and takes 18 blanks to reach 30. The title starts after 57 columns, which leaves
    // 22 of the 40 letters before column 79.
    std::string fame = "\r\n" + blanks(34) + "Hall of Fame\r\n\r\n"
                       "  Closed        Winner                            Score  Title\r\n"
                       "  ------        ------                            -----  -----\r\n"
                       "  2026-12-01    Ann[2J Smith" + blanks(18) + "    61000  Ringer\r\n"
                       "  2026-10-01    " + std::string(30, 'N') + "       -3  " + std::string(22, 'T') + "\r\n"
                       "\r\n";
    // The last CR LF of the table is cut off because the hall of fame brings the blank line
    // between them itself.
    EXPECT_EQ(plain, plainOfThree.substr(0, plainOfThree.size() - 2) + fame);
    EXPECT_NE(bulletinAnsiText(threePlayers, 3).find("\x1b[0;36m" + blanks(34) + "Hall of Fame\r\n"), std::string::npos);

    std::string sixty;
    // Scores fall from 1000 to 941, so Player 0 to Player 49 are the 50 shown.
    for (int i = 0; i < 60; ++i) sixty += std::to_string(1000 - i) + "\r\nPlayer " + std::to_string(i) + "\r\nNovice\r\n";
    fakeSetFile("RANKS.CLV", sixty);
    EXPECT_EQ(run({"/BULLETIN"}), 0);
    EXPECT_EQ(fakeStandardOutput, "Wrote RANKS.ASC, RANKS.ANS, RANKS.HTM and RANKS.JSON (60 players (the rankings "
                                  "show the first 50; the other 10 are kept in RANKS.CLV as they are))\n");
    // The blank after the number belongs to the name's padding and makes sure that the whole
    // number is matched.
    EXPECT_NE(fakeFile("RANKS.ASC").find("Player 49 "), std::string::npos);
    EXPECT_EQ(fakeFile("RANKS.ASC").find("Player 50 "), std::string::npos);
}
