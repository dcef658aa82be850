// The league room on the test double: three boards (a hub and two members),
// each with its own door folder, outbound and inbound, and a stand-in for the
// mailer that carries what the flow files name.
#include <gtest/gtest.h>

#include <map>

#include "codec/leagueMerge.h"
#include "door/state/doorState.h"
#include "league/leagueCommand.h"
#include "league/leagueGame.h"
#include "league/leagueKey.h"
#include "league/leagueReceive.h"
#include "league/leagueSend.h"
#include "platform/fake/fakeLeague.h"
#include "platform/fake/fakePlatform.h"
#include "platform/leagueFiles.h"
#include "ranks/bulletin.h"

namespace {

// The two maps keep the board's door files while another board is current. The files in fakeLeague
// are not swapped: all boards share them and are told apart by folder.
struct Board {
    std::string name, address, folder;
    std::map<std::string, std::string> files, fileNames;
    LeaguePublicKey publicKey{};
    std::string outbound() const { return folder + "/outbound"; }
    std::string inbound() const { return folder + "/inbound"; }
};

Board hub{"Hub Board", "21:1/1", "/hub"}, boardA{"Board A", "21:1/100", "/a"}, boardB{"Board B", "21:1/200", "/b"};
Board* current = nullptr;

void leave() {
    if (current == nullptr) return;
    std::swap(fake.files, current->files);
    std::swap(fake.fileNames, current->fileNames);
    current = nullptr;
}

// Leaving first matters: without it the former board's files would be swapped into this one.
// Everything that the league code reads from doorState is then set for this board.
void enter(Board& board) {
    leave();
    current = &board;
    std::swap(fake.files, board.files);
    std::swap(fake.fileNames, board.fileNames);
    fakeLeague.workingFolder = board.folder;
    doorState.leagueName = "orion";
    doorState.leagueAddress = board.address;
    // The hub is marked by "SELF" and has no hub key to check against. A member names the hub's
    // address and its public key, so the keys must exist before a member is entered.
    doorState.leagueHub = &board == &hub ? "SELF" : hub.address;
    doorState.leagueOutbound = board.outbound();
    doorState.leagueInbound = board.inbound();
    doorState.leagueKeyFile = board.folder + "/league.key";
    doorState.leagueHubKey = &board == &hub ? "" : leagueHex(hub.publicKey.data(), hub.publicKey.size());
    doorState.bbsName = board.name;
}

// The marker tells an absent file from an empty one.
std::string fileOf(const std::string& path) {
    auto at = fakeLeague.files.find(path);
    return at == fakeLeague.files.end() ? "<missing>" : at->second;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    leagueFolderList(folder, names, 1000);
    return names;
}

// The mailer's session from one board to another: every file the flow file
// names arrives in the other's inbound under its own name and is deleted as
// its "^" says; the flow file goes.
void carry(const Board& from, const Board& to) {
    FtnAddress address;
    ftnAddressParse(to.address, address);
    // The flow file is named after the receiver's net and node in hex: 21:1/1 gives 00010001.flo,
    // and 21:1/100 gives 00010064.flo. No such file means that there is no mail.
    std::string flow = ftnOutboundBase(from.outbound(), 21, address) + ".flo";
    std::string lines = fileOf(flow);
    if (lines == "<missing>") return;
    fakeLeague.folders.insert(to.inbound());
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        std::string line = lines.substr(at, end - at);
        at = end + 1;
        // A failed ASSERT returns only from carry; the calling test goes on with what has arrived
        // so far.
        ASSERT_EQ(line[0], '^') << line;
        std::string path = line.substr(1);
        ASSERT_NE(fileOf(path), "<missing>") << path;
        // The part from the last slash is kept with the slash, so it joins straight onto the
        // inbound folder.
        leagueFileWrite(to.inbound() + path.substr(path.rfind('/')), fileOf(path));
        leagueFileRemove(path);
    }
    leagueFileRemove(flow);
}

std::string logText() {
    // Reads the current board's log, so call it before leave(); after it the files are back in
    // their Board.
    auto at = fake.files.find("CLAYV.LOG");
    return at == fake.files.end() ? "" : at->second;
}

class LeagueRoom : public ::testing::Test {
protected:
    void SetUp() override {
        fakeReset();
        // Set directly and not through leave(), which would swap files into a board. The boards
        // are globals that outlive a test, so their maps are cleared here as well.
        current = nullptr;
        // All three keys are made before the hub is entered, since ADD needs the members' public
        // keys.
        for (Board* b : {&hub, &boardA, &boardB}) {
            b->files.clear();
            b->fileNames.clear();
            fakeLeague.folders.insert(b->folder);
            ASSERT_EQ(leagueKeyCreate(b->folder + "/league.key", b->publicKey), 0);
        }
        enter(hub);
        for (Board* b : {&boardA, &boardB}) {
            ASSERT_EQ(leagueCommand({"ADD", b->address, leagueHex(b->publicKey.data(), 32), b->name}, {}), 0);
        }
        leave();
    }
    void TearDown() override { leave(); }

    // Board's snapshot of one player, then the mail to the hub, the hub's
    // receive, and the mail back to both members and their receives.
    void playAndPoll(Board& board, const std::vector<LeaguePlayer>& players) {
        // The order is that of real mail: a snapshot has to be carried before the hub can receive
        // it, and the hub must have merged it before there is a new league file for the members.
        // Both members poll, whichever of them played, so their tables stay level.
        enter(board);
        leagueAfterSave(players);
        carry(board, hub);
        enter(hub);
        ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
        for (Board* member : {&boardA, &boardB}) {
            carry(hub, *member);
            enter(*member);
            ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
        }
        leave();
    }

    std::vector<LeagueRow> rowsOf(Board& board) {
        enter(board);
        std::string name;
        std::vector<LeagueRow> rows = leagueTopRows(10, name);
        leave();
        return rows;
    }
};

}  // namespace

TEST_F(LeagueRoom, TheKeyFileIsPrivateAndNeverOverwritten) {
    EXPECT_EQ(fakeLeague.privateFiles.count("/a/league.key"), 1u);
    std::string before = fileOf("/a/league.key");
    LeaguePublicKey other;
    EXPECT_EQ(leagueKeyCreate("/a/league.key", other), fileErrorExists);
    EXPECT_EQ(fileOf("/a/league.key"), before);
    // Deriving the public key from the stored secret shows that the file holds the partner of the
    // key that was handed out and registered at the hub.
    SignatureSecretKey secret;
    ASSERT_EQ(leagueKeyRead("/a/league.key", secret), 0);
    LeaguePublicKey derived;
    signaturePublicKeyOf(secret, derived);
    EXPECT_EQ(derived, boardA.publicKey);
}

TEST_F(LeagueRoom, ASaveAttachesTheSnapshotForTheHub) {
    enter(boardA);
    leagueAfterSave({{6000, "JANE DOE", "Sharpshooter"}});
    // The flow file bears the hub's address, the snapshot the sender's. The last number is the
    // sequence, 1 for a first save.
    EXPECT_EQ(fileOf("/a/outbound/00010001.flo"), "^/a/LEAGUE.OUT/orion_s_21_1_100_0_1.clv\n");
    LeagueParsed parsed = leaguePacketParse(fileOf("/a/LEAGUE.OUT/orion_s_21_1_100_0_1.clv"));
    // Stops on a fault, because the next lines index into the packet's boards and players.
    ASSERT_EQ(parsed.fault, leagueFaultNone) << leagueFaultText(parsed);
    EXPECT_EQ(parsed.packet.boards[0].players[0].name, "JANE DOE");
    EXPECT_EQ(parsed.packet.boards[0].boardName, "Board A");
}

TEST_F(LeagueRoom, AGameOnOneMemberReachesTheOther) {
    playAndPoll(boardA, {{6000, "JANE DOE", "Sharpshooter"}, {10, "JOE", "Chump"}});
    playAndPoll(boardB, {{7000, "BOB", "Ace"}});
    std::vector<LeagueRow> rows = rowsOf(boardB);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "BOB");
    EXPECT_EQ(rows[1].name, "JANE DOE");
    EXPECT_EQ(rows[1].boardName, "Board A");
    // Board A sees all three rows without playing again, since B's game also ended with mail to
    // both members.
    EXPECT_EQ(rowsOf(boardA).size(), 3u);
    // The files are moved aside, none refused: the league sent when B was
    // admitted, and after each of the two games.
    EXPECT_EQ(namesIn("/b/inbound").size(), 0u);
    EXPECT_EQ(namesIn("/b/inbound/clayv.done").size(), 3u);
    EXPECT_EQ(namesIn("/b/inbound/clayv.refused").size(), 0u);
}

TEST_F(LeagueRoom, WhileTheMailerHoldsTheNodeTheNewestSnapshotWaits) {
    enter(boardA);
    // While this flag file exists, the flow file must not be touched, even though the flag is two
    // hours old; its age only goes to the log.
    fakeLeague.busyAges["/a/outbound/00010001.bsy"] = 7200;
    leagueAfterSave({{1, "JANE DOE", "Chump"}});
    // The second save replaces the waiting snapshot, so only sequence 2 is left to send.
    leagueAfterSave({{2, "JANE DOE", "Chump"}});
    EXPECT_EQ(fileOf("/a/outbound/00010001.flo"), "<missing>");
    EXPECT_EQ(namesIn("/a/LEAGUE.OUT"), std::vector<std::string>{"orion_s_21_1_100_0_2.clv"});
    EXPECT_NE(logText().find("00010001.bsy is 7200 seconds old"), std::string::npos) << logText();
    fakeLeague.busyAges.clear();
    // With the flag gone, the command without words attaches the snapshot that waited; no further
    // save is needed.
    ASSERT_EQ(leagueCommand({}, {}), 0);
    EXPECT_EQ(fileOf("/a/outbound/00010001.flo"), "^/a/LEAGUE.OUT/orion_s_21_1_100_0_2.clv\n");
}

TEST_F(LeagueRoom, AFullDiskLeavesNoHalfFileAndNoFlowLine) {
    enter(boardA);
    // Too little room for a snapshot, so the write fails. Nothing may be left behind, and the flow
    // file must not name a file that is not there.
    fakeLeague.diskRoom = 50;
    leagueAfterSave({{1, "JANE DOE", "Chump"}});
    EXPECT_EQ(fileOf("/a/outbound/00010001.flo"), "<missing>");
    EXPECT_TRUE(namesIn("/a/LEAGUE.OUT").empty());
    EXPECT_NE(logText().find("cannot be written"), std::string::npos) << logText();
}

TEST_F(LeagueRoom, ForgedAndStrangeFilesAreRefusedAndKept) {
    enter(boardA);
    leagueAfterSave({{100, "JANE DOE", "Chump"}});
    std::string good = fileOf("/a/LEAGUE.OUT/orion_s_21_1_100_0_1.clv");
    // A stranger's key: a board not on the roster signs a snapshot as A.
    LeaguePublicKey strangerPublic;
    SignatureSecretKey stranger;
    signatureMakeKeyPair(strangerPublic, stranger);
    LeagueParsed parsed = leaguePacketParse(good);
    // The sequence is raised in both places to look newer than the genuine snapshot, so that the
    // signature is the only reason left for refusing it.
    parsed.packet.sequence = parsed.packet.boards[0].sequence = 50;
    parsed.packet.boards[0].players[0].score = 999999;
    std::string forged = leaguePacketText(parsed.packet);
    LeagueSignature signature;
    signatureSign(forged.data(), forged.size(), stranger, signature);
    forged += leagueSignatureLine(signature);
    std::string changed = good;
    // Alters one byte of signed text and leaves the old signature in place.
    changed[changed.find("100|")] = '9';
    enter(hub);
    fakeLeague.folders.insert("/hub/inbound");
    leagueFileWrite("/hub/inbound/orion_s_21_1_100_0_50.clv", forged);
    leagueFileWrite("/hub/inbound/orion_s_21_1_100_0_1.clv", changed);
    // One byte over the limit is enough to be refused for size.
    leagueFileWrite("/hub/inbound/orion_s_21_1_100_0_2.clv", std::string(leagueSnapshotMaxBytes + 1, 'x'));
    // Mail that is not the league's shares the inbound and must stay where it is.
    leagueFileWrite("/hub/inbound/00010064.pkt", "netmail, not the league's");
    ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
    EXPECT_EQ(namesIn("/hub/inbound"), std::vector<std::string>{"00010064.pkt"});
    EXPECT_EQ(namesIn("/hub/inbound/clayv.refused").size(), 6u);  // three files, three reasons
    EXPECT_EQ(fileOf("/hub/inbound/clayv.refused/orion_s_21_1_100_0_50.clv"), forged);
    EXPECT_EQ(fileOf("/hub/inbound/clayv.refused/orion_s_21_1_100_0_50.clv.why"),
              "the signature is not 21:1/100's\n");
    EXPECT_EQ(fileOf("/hub/inbound/clayv.refused/orion_s_21_1_100_0_2.clv.why"), "too big: over 16384 bytes\n");
    EXPECT_NE(logText().find("league: refused orion_s_21_1_100_0_1.clv: the signature is not 21:1/100's"),
              std::string::npos)
        << logText();
    leave();
    // Refused files must add nothing to the table.
    EXPECT_TRUE(rowsOf(hub).empty());
}

// The same name refused twice: the second file is kept under ".1" with its
// own reason, and the first keeps its own.
TEST_F(LeagueRoom, ASecondFileRefusedUnderTheSameNameKeepsItsOwnReason) {
    enter(hub);
    fakeLeague.folders.insert("/hub/inbound");
    const std::string name = "orion_s_21_1_100_0_7.clv";
    // The two files differ in their fault, the first in size and the second in being incomplete,
    // so a mixed-up reason would show.
    leagueFileWrite("/hub/inbound/" + name, std::string(leagueSnapshotMaxBytes + 1, 'x'));
    ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
    leagueFileWrite("/hub/inbound/" + name, "clayvorantis-league: 1\nkind: snapshot\n");
    ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
    leave();
    const std::string refused = "/hub/inbound/clayv.refused/";
    EXPECT_EQ(fileOf(refused + name + ".why"), "too big: over 16384 bytes\n");
    EXPECT_EQ(fileOf(refused + name + ".1"), "clayvorantis-league: 1\nkind: snapshot\n");
    // The number comes before ".why", so each reason keeps the full name of the file it belongs
    // to.
    EXPECT_NE(fileOf(refused + name + ".1.why").find("torn"), std::string::npos) << fileOf(refused + name + ".1.why");
}

TEST_F(LeagueRoom, AnOldFileReplayedDoesNotRollAScoreBack) {
    playAndPoll(boardA, {{500, "JANE DOE", "Chump"}});
    // Sequence 1 went to B when it was admitted, so the league file after this first game is
    // number 2. It is a genuine file with a valid signature, only out of date.
    std::string old = fileOf("/b/inbound/clayv.done/orion_l_21_1_200_0_2.clv");
    ASSERT_NE(old, "<missing>");
    playAndPoll(boardA, {{800, "JANE DOE", "Chump"}});
    enter(boardB);
    leagueFileWrite("/b/inbound/orion_l_21_1_200_0_2.clv", old);
    // A replay is not an error for the command; the score of 800 simply stands.
    ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
    leave();
    std::vector<LeagueRow> rows = rowsOf(boardB);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 800);
}

TEST_F(LeagueRoom, ARemovedMemberLeavesEveryTable) {
    playAndPoll(boardA, {{500, "JANE DOE", "Chump"}});
    playAndPoll(boardB, {{600, "BOB", "Chump"}});
    enter(hub);
    // REMOVE alone puts a new league file in the hub's outbound: the next step carries it to B
    // without a game or a RECEIVE at the hub.
    ASSERT_EQ(leagueCommand({"REMOVE", boardA.address}, {}), 0);
    carry(hub, boardB);
    enter(boardB);
    ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
    leave();
    std::vector<LeagueRow> rows = rowsOf(boardB);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "BOB");
    // A removed member's snapshot is refused at the hub.
    enter(boardA);
    // Board A's own settings have not changed, so it still sends; the refusal has to happen at the
    // hub.
    leagueAfterSave({{900, "JANE DOE", "Chump"}});
    carry(boardA, hub);
    enter(hub);
    ASSERT_EQ(leagueCommand({"RECEIVE"}, {}), 0);
    // One refused snapshot and its ".why" file make two.
    EXPECT_EQ(namesIn("/hub/inbound/clayv.refused").size(), 2u);
}

TEST_F(LeagueRoom, TheStartLooksAtTheInboundOnlyWhenItChanged) {
    playAndPoll(boardA, {{500, "JANE DOE", "Chump"}});
    enter(boardB);
    // The count is shared by all boards, so only its change is compared. B's receive has just
    // looked through the inbound, and nothing has come since.
    int listings = fakeLeague.listings;
    leagueLookAtStart();
    EXPECT_EQ(fakeLeague.listings, listings);
    leave();
    playAndPoll(boardA, {{700, "JANE DOE", "Chump"}});
    // The member's receive above listed once; a new file makes the look list.
    enter(boardB);
    // Even a file that is not the league's changes the folder, which costs one listing.
    leagueFileWrite("/b/inbound/unrelated.txt", "x");
    listings = fakeLeague.listings;
    leagueLookAtStart();
    EXPECT_EQ(fakeLeague.listings, listings + 1);
}

TEST_F(LeagueRoom, WithoutLeagueWordsNothingHappens) {
    // An empty name switches the league off. No board is entered here, so the log read at the end
    // is that of the bare test double.
    doorState.leagueName = "";
    leagueAfterSave({{1, "JANE DOE", "Chump"}});
    leagueLookAtStart();
    std::string name;
    EXPECT_TRUE(leagueTopRows(10, name).empty());
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(fakeLeague.listings, 0);
    EXPECT_EQ(logText(), "");
}

TEST_F(LeagueRoom, TheBulletinAndTheWebFilesGainTheLeague) {
    playAndPoll(boardA, {{6000, "JANE <DOE>", "Sharpshooter"}});
    enter(boardB);
    std::string failed;
    // This player is local and differs from the league's, so the league's rows must come from the
    // mail and not from the entries passed in.
    RankEntry own{10, "BOB", "Chump"};
    ASSERT_EQ(bulletinWrite("", &own, 1, {}, failed), 0);
    std::string plain = fake.files["RANKS.ASC"];
    EXPECT_NE(plain.find("League ORION"), std::string::npos) << plain;
    EXPECT_NE(plain.find("    1.     6000     JANE <DOE>                    Board A"), std::string::npos) << plain;
    std::string json = fake.files["RANKS.JSON"];
    // The league is the last key of the document. The name stays unescaped here and in the plain
    // text, but not in the page below.
    EXPECT_NE(json.find("\"league\": {\"name\": \"ORION\", \"players\": [\n"
                        "    {\"rank\": 1, \"score\": 6000, \"name\": \"JANE <DOE>\", \"board\": \"Board A\"}\n  ]}\n}\n"),
              std::string::npos)
        << json;
    std::string page = fake.files["RANKS.HTM"];
    size_t section = page.find("<h2>League ORION</h2>");
    ASSERT_NE(section, std::string::npos) << page;
    EXPECT_LT(section, page.find("<footer"));
    EXPECT_NE(page.find("JANE &lt;DOE&gt;", section), std::string::npos);
    // Without the league's words the files are as they were.
    doorState.leagueName = "";
    // Writes the files again over the first ones, so traces of the league would show if they were
    // only added and never taken out.
    ASSERT_EQ(bulletinWrite("", &own, 1, {}, failed), 0);
    EXPECT_EQ(fake.files["RANKS.JSON"].find("league"), std::string::npos);
    EXPECT_EQ(fake.files["RANKS.HTM"].find("League"), std::string::npos);
}

TEST_F(LeagueRoom, ALostStateFileNeverSendsASequenceTheLeagueHasSeen) {
    playAndPoll(boardA, {{500, "JANE DOE", "Chump"}});
    playAndPoll(boardA, {{600, "JANE DOE", "Chump"}});
    enter(boardA);
    // Erased while board A is current, as fake.files then holds its files. Counting again from 1
    // would repeat sequences that the hub has already merged, and the 700 would lose to the older
    // 600; the score reaching B proves that the new snapshot counted as newer.
    fake.files.erase("LEAGUE.STA");
    fake.fileNames.erase("LEAGUE.STA");
    leave();
    playAndPoll(boardA, {{700, "JANE DOE", "Chump"}});
    std::vector<LeagueRow> rows = rowsOf(boardB);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].score, 700);
}
