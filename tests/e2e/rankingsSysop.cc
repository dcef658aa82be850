// The sysop's rankings tools as the sysop uses them: "rangedoor /RANKS" and
// "rangedoor /RESET" on a terminal in the door folder, driven by keys, the
// files checked byte for byte; and an edit made while a node saves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/e2e/localFixture.h"
#include "tests/e2e/reliabilityCaller.h"

namespace {

std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

class RankingsSysop : public LocalFixture {
protected:
    RankingsSysop() : LocalFixture(10000) {}

    // rangedoor with the parameters.
    void startDoor(const std::vector<std::string>& args) {
        std::vector<std::string> all{RANGEDOOR_PATH};
        all.insert(all.end(), args.begin(), args.end());
        start(all);
    }

    std::string ranks() { return readFile("RANKS.CLV"); }
    // The league's last snapshot sent, from LEAGUE.STA; 0 when none.
    long ownSequence() {
        std::string state = readFile("LEAGUE.STA");
        size_t at = state.find("own-sequence: ");
        return at == std::string::npos ? 0 : std::atol(state.c_str() + at + 14);
    }
};

std::vector<RankLine> numbered(int count) {
    std::vector<RankLine> lines;
    for (int i = 1; i <= count; ++i) lines.push_back({50000 - i * 10, "Player " + std::to_string(i), "Ringer"});
    return lines;
}

TEST_F(RankingsSysop, TheEditorDeletesRenamesAndSetsAScoreEachSavedAtOnce) {
    // "J\x94rg" holds the PC character for o with two dots.
    const std::vector<RankLine> four = {
        {60000, "Ann Smith", "Ringer"}, {30000, "Bo", "Good Shot"}, {20000, "J\x94rg Meyer", "Shows Potential"},
        {500, "Di", "Chump"}};
    hostWriteFile(dir, "RANKS.CLV", rankFileText(four));
    startDoor({"/RANKS"});
    ASSERT_TRUE(hostWaitText(session, session.caller, "Which number:", waitMs)) << hostScreenText(session.caller);
    EXPECT_EQ(hostScreenRow(session.caller, 1), "  Clayvorantis Rankings Editor");
    EXPECT_EQ(hostScreenRow(session.caller, 2), "  RANKS.CLV: 4 players, page 1 of 1");
    EXPECT_EQ(hostScreenRow(session.caller, 4), "  Place      Score  Name                            Title");
    EXPECT_EQ(hostScreenRow(session.caller, 5), "     1.      60000  Ann Smith                       Ringer");
    EXPECT_EQ(hostScreenRow(session.caller, 7), "     3.      20000  Jörg Meyer                      Shows Potential");

    type("3\r", "Place of the player to delete:");
    type("2\r", "Delete Bo (y/n)?");
    type("y", "Deleted Bo.");
    EXPECT_EQ(ranks(), rankFileText({four[0], four[2], four[3]}));

    type("4\r", "Place of the player to rename:");
    type("1\r", "New name for Ann Smith:");
    type("Ann Jones\r", "Renamed Ann Smith to Ann Jones.");
    EXPECT_EQ(ranks(), rankFileText({{60000, "Ann Jones", "Ringer"}, four[2], four[3]}));

    // A score set takes the title the game gives it and the place the
    // game's order gives it.
    type("5\r", "Place of the player to score:");
    type("3\r", "New score for Di:");
    type("100001\r", "The score of Di is 100001.");
    EXPECT_EQ(ranks(), rankFileText({{100001, "Di", "Marksman"}, {60000, "Ann Jones", "Ringer"}, four[2]}));
    EXPECT_EQ(hostScreenRow(session.caller, 5), "     1.     100001  Di                              Marksman");

    // Wrong answers change nothing.
    type("3\r", "Place of the player to delete:");
    type("9\r", "No player has that place.");
    type("5\r", "Place of the player to score:");
    type("1\r", "New score for Di:");
    type("lots\r", "A score is a whole number; nothing changed.");
    type("4\r", "Place of the player to rename:");
    type("2\r", "New name for Ann Jones:");
    type("Di\r", "Another player is called Di; nothing changed.");
    hostSend(session, "9\r");
    expectEnded(0);
    EXPECT_EQ(ranks(), rankFileText({{100001, "Di", "Marksman"}, {60000, "Ann Jones", "Ringer"}, four[2]}));
}

// The editor's menu and prompts stand on the last rows of an 80x24 screen:
// a smaller terminal is told so, and the editor does not start.
TEST_F(RankingsSysop, TheEditorRefusesATerminalTooSmallForIt) {
    hostWriteFile(dir, "RANKS.CLV", rankFileText(numbered(3)));
    ASSERT_TRUE(hostStartLocal(session, {RANGEDOOR_PATH, "/RANKS"}, dir, 10, 40));
    EXPECT_NE(hostWaitExit(session, waitMs), 0);
    EXPECT_NE(session.proc.caller.bytes.find("/RANKS needs a terminal of at least 80 columns and 24 rows; this one "
                                             "shows 40x10"),
              std::string::npos)
        << session.proc.caller.bytes;
    EXPECT_EQ(ranks(), rankFileText(numbered(3)));
}

TEST_F(RankingsSysop, TheEditorListsALargeFileAPageAtATime) {
    hostWriteFile(dir, "RANKS.CLV", rankFileText(numbered(1000)));
    startDoor({"/RANKS"});
    ASSERT_TRUE(hostWaitText(session, session.caller, "Which number:", waitMs)) << hostScreenText(session.caller);
    EXPECT_EQ(hostScreenRow(session.caller, 2), "  RANKS.CLV: 1000 players, page 1 of 67");
    type("1\r", "page 2 of 67");
    EXPECT_EQ(hostScreenRow(session.caller, 5).substr(0, 29), "    16.      49840  Player 16");
    type("2\r", "page 1 of 67");
    // The last player is deleted from the file, every other one kept.
    for (int i = 0; i < 66; ++i) hostSend(session, "1\r");
    ASSERT_TRUE(hostWaitText(session, session.caller, "page 67 of 67", waitMs)) << hostScreenText(session.caller);
    type("3\r", "Place of the player to delete:");
    type("1000\r", "Delete Player 1000 (y/n)?");
    type("y", "Deleted Player 1000.");
    hostSend(session, "9\r");
    expectEnded(0);
    EXPECT_EQ(ranks(), rankFileText(numbered(999)));
}

TEST_F(RankingsSysop, ResetAsksThenMovesTheTableIntoTheHallOfFame) {
    std::vector<RankLine> twelve = numbered(12);
    hostWriteFile(dir, "RANKS.CLV", rankFileText(twelve));
    startDoor({"/RESET"});
    type("", "Move them into the hall of fame and start empty rankings (y/n)?");
    EXPECT_EQ(hostScreenRow(session.caller, 1), "  RANKS.CLV holds 12 players.");
    type("n", "Nothing was reset.");
    expectEnded(0);
    EXPECT_EQ(ranks(), rankFileText(twelve));
    EXPECT_FALSE(hostFileExists(dir, "FAME.CLV"));

    hostClose(session);
    startDoor({"/reset"});
    type("y", "went into the hall of fame");
    expectEnded(0);
    EXPECT_EQ(ranks(), "");
    std::vector<RankLine> ten(twelve.begin(), twelve.begin() + 10);
    const std::string firstPeriod = today() + "\r\n" + today() + "\r\n10\r\n" + rankFileText(ten);
    EXPECT_EQ(hostReadFile(dir, "FAME.CLV"), firstPeriod);

    // For scripts: no question, the outcome on standard output. A period
    // nobody played in adds nothing.
    hostWriteFile(dir, "RANKS.CLV", rankFileText({{700, "Cy", "Chump"}}));
    HostDoor door;
    ASSERT_TRUE(hostStart(door, hostHeadless({RANGEDOOR_PATH, "/RESET", "YES"}, dir, HostLine::none)));
    EXPECT_EQ(hostWaitExit(door, waitMs), 0);
    hostClose(door);
    EXPECT_EQ(ranks(), "");
    EXPECT_EQ(hostReadFile(dir, "FAME.CLV"),
              today() + "\r\n" + today() + "\r\n1\r\n700\r\nCy\r\nChump\r\n" + firstPeriod.substr(12));
}

TEST_F(RankingsSysop, AnEditWhileANodeSavesLosesNothingOnEitherSide) {
    writeControlFile(dir);
    writeDorinfo(dir, "1", "JANE", "DOE");
    const std::vector<RankLine> three = {{60000, "Ann", "Ringer"}, {30000, "Bo", "Good Shot"}, {500, "Cy", "Chump"}};
    hostWriteFile(dir, "RANKS.CLV", rankFileText(three));

    // The node plays to the key after which it saves.
    DoorRun node;
    DoorOptions options;
    options.sysopTerminal = false;
    ASSERT_TRUE(runStart(node, dir, options));
    PlayState state;
    PlayPlan plan;
    plan.startLevel = "15";
    plan.stopBeforeSave = true;
    ASSERT_TRUE(playOn(node, state, plan, 120000));
    ASSERT_FALSE(node.proc.exited);

    // Meanwhile the sysop deletes Bo.
    startDoor({"/RANKS"});
    ASSERT_TRUE(hostWaitText(session, session.caller, "Which number:", waitMs)) << hostScreenText(session.caller);
    type("3\r", "Place of the player to delete:");
    type("2\r", "Delete Bo (y/n)?");
    type("y", "Deleted Bo.");

    // The node saves: its new player joins, Bo stays deleted.
    pressSaveKey(node, state);
    ASSERT_NE(runWaitText(node, "Play again", 0, 30000), std::string::npos);
    std::vector<RankLine> saved;
    ASSERT_TRUE(rankFileParse(ranks(), saved)) << ranks();
    ASSERT_EQ(saved.size(), 3u) << ranks();
    EXPECT_EQ(saved[0].name, "Ann");
    EXPECT_EQ(saved[1].name, "Cy");
    EXPECT_EQ(saved[2].name, "Jane Doe");
    EXPECT_EQ(saved[2].score, 0);

    // The editor, which listed the table before the node's save, renames Cy:
    // the node's player stays.
    type("4\r", "Place of the player to rename:");
    type("2\r", "New name for Cy:");
    type("Cyrus\r", "Renamed Cy to Cyrus.");
    EXPECT_EQ(ranks(), rankFileText({{60000, "Ann", "Ringer"}, {500, "Cyrus", "Chump"}, {0, "Jane Doe", "Chump"}}));
    hostSend(session, "9\r");
    expectEnded(0);
    runSend(node, "n");
    EXPECT_EQ(runWaitExit(node, 20000), 0);
}

// The node plays to the key after which it saves, the door headless.
void playToSaveKey(DoorRun& node, PlayState& state, const PlayPlan& plan) {
    ASSERT_TRUE(playOn(node, state, plan, 120000));
    ASSERT_FALSE(node.proc.exited) << node.proc.caller.bytes;
}

DoorOptions headless() {
    DoorOptions options;
    options.sysopTerminal = false;
    return options;
}

// An alias whose cleaned form once cleaned again to another name: the UTF-8
// of Gamma, o umlaut, pound, Gamma, i circumflex, E acute. Each game of its
// caller is one player, never a new entry.
TEST_F(RankingsSysop, ACallersGamesAreOnePlayerWhateverBytesTheNameHolds) {
    writeControlFile(dir);
    writeDorinfo(dir, "1", "\xce\x93\xc3\xb6\xc2\xa3\xce\x93\xc3\xae\xc3\x89", "X");
    hostWriteFile(dir, "RANKS.CLV", "");
    for (int game = 0; game < 3; ++game) {
        DoorRun node;
        ASSERT_TRUE(runStart(node, dir, headless()));
        PlayState state;
        ASSERT_TRUE(playOn(node, state, PlayPlan{}, 120000));
        EXPECT_EQ(runWaitExit(node, 20000), 0);
        std::vector<RankLine> saved;
        ASSERT_TRUE(rankFileParse(ranks(), saved)) << ranks();
        ASSERT_EQ(saved.size(), 1u) << "game " << game << ":\n" << ranks();
        EXPECT_EQ(saved[0].name, "\x82 X");
    }
}

// A reset while Jane plays, in a period that began today already: her game
// is saved into the new period, as its first player.
TEST_F(RankingsSysop, AGameThatEndsAfterAResetIsSavedIntoTheNewPeriod) {
    writeControlFile(dir);
    writeDorinfo(dir, "1", "JANE", "DOE");
    hostWriteFile(dir, "RANKS.CLV", rankFileText({{60000, "Ann", "Ringer"}, {0, "Jane Doe", "Chump"}}));
    hostWriteFile(dir, "FAME.CLV", today() + "\r\n");
    DoorRun node;
    ASSERT_TRUE(runStart(node, dir, headless()));
    PlayState state;
    PlayPlan plan;
    plan.stopBeforeSave = true;
    playToSaveKey(node, state, plan);

    HostDoor reset;
    ASSERT_TRUE(hostStart(reset, hostHeadless({RANGEDOOR_PATH, "/RESET", "YES"}, dir, HostLine::none)));
    EXPECT_EQ(hostWaitExit(reset, waitMs), 0);
    hostClose(reset);
    EXPECT_EQ(ranks(), "");

    pressSaveKey(node, state);
    ASSERT_NE(runWaitText(node, "Play again", 0, 30000), std::string::npos);
    std::vector<RankLine> saved;
    ASSERT_TRUE(rankFileParse(ranks(), saved)) << ranks();
    ASSERT_EQ(saved.size(), 1u) << ranks();
    EXPECT_EQ(saved[0].name, "Jane Doe");
    runSend(node, "n");
    EXPECT_EQ(runWaitExit(node, 20000), 0);
    EXPECT_EQ(readFile("CLAYV.LOG").find("removed from the rankings"), std::string::npos) << readFile("CLAYV.LOG");
}

// The sysop deletes Jane while she plays her second game: the first game's
// save put her in the file, and the second's does not bring her back.
TEST_F(RankingsSysop, APlayerDeletedDuringTheirSecondGameStaysDeleted) {
    writeControlFile(dir);
    writeDorinfo(dir, "1", "JANE", "DOE");
    hostWriteFile(dir, "RANKS.CLV", rankFileText({{60000, "Ann", "Ringer"}}));
    DoorRun node;
    ASSERT_TRUE(runStart(node, dir, headless()));
    PlayState state;
    PlayPlan plan;
    plan.stopBeforeSave = true;
    plan.playAgain = 'y';
    playToSaveKey(node, state, plan);
    pressSaveKey(node, state);
    playToSaveKey(node, state, plan);
    ASSERT_NE(ranks().find("Jane Doe"), std::string::npos) << ranks();

    startDoor({"/RANKS"});
    ASSERT_TRUE(hostWaitText(session, session.caller, "Which number:", waitMs)) << hostScreenText(session.caller);
    type("3\r", "Place of the player to delete:");
    type("2\r", "Delete Jane Doe (y/n)?");
    type("y", "Deleted Jane Doe.");
    hostSend(session, "9\r");
    expectEnded(0);

    size_t before = node.proc.caller.bytes.size();
    pressSaveKey(node, state);
    ASSERT_NE(runWaitText(node, "Play again", before, 30000), std::string::npos)
        << node.proc.caller.bytes.substr(before > 2000 ? before - 2000 : 0);
    EXPECT_EQ(ranks(), rankFileText({{60000, "Ann", "Ringer"}}));
    runSend(node, "n");
    EXPECT_EQ(runWaitExit(node, 20000), 0);
}

// Root's /BULLETIN, /RESET YES and the league's KEY and SEND in a fresh
// folder of the door's own user (nobody here, when the tests run as root)
// leave every file and folder they make to that user, whose next game saves
// and sends its snapshot with the key root made.
TEST_F(RankingsSysop, RootsCommandsLeaveTheFolderOwnersSavesWorking) {
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    writeControlFile(dir);
    hostWriteFile(dir, "CLAYV.CTL",
                  hostReadFile(dir, "CLAYV.CTL") +
                      "LEAGUE ORION\r\nLEAGUEADDRESS 21:1/100\r\nLEAGUEHUB 21:1/1\r\n"
                      "LEAGUEHUBKEY " + std::string(64, 'a') + "\r\n"
                      "LEAGUEOUTBOUND out\r\nLEAGUEINBOUND in\r\nLEAGUEKEY league.key\r\n");
    writeDorinfo(dir, "1", "JANE", "DOE");
    hostWriteFile(dir, "RANKS.CLV", rankFileText({{700, "Cy", "Chump"}}));
    if (root) {
        for (const char* name : {"", "/CLAYV.CTL", "/DORINFO1.DEF", "/RANKS.CLV"}) {
            ASSERT_EQ(chown((dir + name).c_str(), nobody, nobody), 0) << name;
        }
    }
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{RANGEDOOR_PATH, "/BULLETIN"}, {RANGEDOOR_PATH, "/RESET", "YES"},
          {RANGEDOOR_PATH, "/LEAGUE", "KEY"}, {RANGEDOOR_PATH, "/LEAGUE", "SEND"}}) {
        HostDoor door;
        ASSERT_TRUE(hostStart(door, hostHeadless(command, dir, HostLine::none)));
        EXPECT_EQ(hostWaitExit(door, waitMs), 0) << command[1];
        hostClose(door);
    }
    const long sentByRoot = ownSequence();
    EXPECT_GT(sentByRoot, 0) << hostReadFile(dir, "CLAYV.LOG");
    DoorOptions options = headless();
    if (root) options.runAs = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    DoorRun node;
    ASSERT_TRUE(runStart(node, dir, options));
    PlayState state;
    ASSERT_TRUE(playOn(node, state, PlayPlan{}, 120000));
    EXPECT_EQ(runWaitExit(node, 20000), 0);
    EXPECT_EQ(node.proc.caller.bytes.find("could not be saved"), std::string::npos);
    std::vector<RankLine> saved;
    ASSERT_TRUE(rankFileParse(ranks(), saved)) << ranks();
    ASSERT_EQ(saved.size(), 1u) << ranks();
    EXPECT_EQ(saved[0].name, "Jane Doe");
    // The game's snapshot went out after the sysop's: the key was readable
    // and the outbound's flow file took a second line.
    std::string log = hostReadFile(dir, "CLAYV.LOG");
    EXPECT_EQ(log.find("cannot be"), std::string::npos) << log;
    EXPECT_GT(ownSequence(), sentByRoot) << hostReadFile(dir, "LEAGUE.STA") << log;
}

}  // namespace
