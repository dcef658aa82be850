// The sysop's rankings tools as the sysop uses them: "rangedoor /RANKS" and
// "rangedoor /RESET" on a terminal in the door folder, driven by keys, the
// files checked byte for byte; and an edit made while a node saves.
#include <gtest/gtest.h>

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

}  // namespace
