// RANKS.CLV through faults during its save: the door killed at random
// moments of the save, a full disk, a read-only folder. CLAYV_KILLS sets the
// count of kills (the long runs); CLAYV_SEED repeats a run's moments.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/reliabilityCaller.h"
#include "tests/host/hostFiles.h"

namespace {

const int gameMs = 90000;

// 48 players with names of 200 characters: a file of about 10 KB, which
// leaves room for two new players.
std::vector<RankLine> largeTable() {
    static const char* const titles[] = {"Marksman", "Ringer", "Good Shot", "Shows Potential", "Novice"};
    std::vector<RankLine> entries;
    for (int i = 0; i < 48; ++i) {
        std::string name = "Player " + std::to_string(100 + i) + " ";
        name += std::string(200 - name.size(), char('a' + i % 26));
        entries.push_back({int32_t(150000 - 3000 * i), name, titles[i / 10]});
    }
    return entries;
}

std::vector<RankLine> plus(std::vector<RankLine> entries, const std::string& name) {
    entries.push_back({0, name, "Chump"});
    return entries;
}

struct KillResult {
    int delayUs = 0;
    bool killedBeforeRename = false;   // the file was still the old one
    bool killedAfterRename = false;    // the file was the new one
    bool tempLeft = false;             // the killed door's temporary file stayed
    bool nextLeftTemp = false;
    std::string failure;
};

std::string tempName(pid_t pid) { return ".RANKS.CLV." + std::to_string(pid) + ".tmp"; }

// Two callers in one folder: K is killed at delayUs after the key that starts
// its save; N saves next and must leave no file of its own behind. With
// together, N's key comes right after K's, so N is waiting for the rankings
// lock (or holds it) when K dies.
KillResult killOnce(int index, int delayUs, bool together) {
    KillResult r;
    r.delayUs = delayUs;
    std::string dir = hostTempDir();
    writeControlFile(dir);
    std::string killed = "K" + std::to_string(index), next = "N" + std::to_string(index);
    writeDorinfo(dir, "1", "KILLED", killed);
    writeDorinfo(dir, "2", "NEXT", next);
    const std::vector<RankLine> before = largeTable();
    hostWriteFile(dir, "RANKS.CLV", rankFileText(before));

    DoorOptions options;
    options.sysopTerminal = false;
    DoorRun k, n;
    PlayState ks, ns;
    PlayPlan plan;
    plan.stopBeforeSave = true;
    options.parameter = "1";
    bool started = runStart(k, dir, options);
    options.parameter = "2";
    started = runStart(n, dir, options) && started;
    if (!started) r.failure = "could not start";

    // Both play at once, up to the key before their saves.
    bool kReady = false, nReady = false;
    for (int64_t giveUp = hostNowUs() + int64_t(gameMs) * 1000; started && !(kReady && nReady);) {
        if (hostNowUs() > giveUp || k.proc.exited || n.proc.exited) {
            r.failure = "the games did not reach their saves";
            break;
        }
        if (!kReady) kReady = playOn(k, ks, plan, 10);
        if (!nReady) nReady = playOn(n, ns, plan, 10);
    }
    if (r.failure.empty()) {
        pressSaveKey(k, ks);
        int64_t due = hostNowUs() + delayUs;
        if (together) pressSaveKey(n, ns);
        while (hostNowUs() < due) {
        }
        hostSignal(k.proc, SIGKILL);
        runWaitExit(k, 5000);
        if (k.proc.exitCode != 128 + SIGKILL) r.failure = "K ended by itself with " + std::to_string(k.proc.exitCode);

        std::string after = hostReadFile(dir, "RANKS.CLV");
        const std::string withK = rankFileText(plus(before, "Killed " + killed));
        r.tempLeft = hostFileExists(dir, tempName(k.proc.pid));
        if (!together) {
            r.killedBeforeRename = after == rankFileText(before);
            r.killedAfterRename = after == withK;
            if (!r.killedBeforeRename && !r.killedAfterRename) r.failure += " after the kill RANKS.CLV is neither";
            // N saves over whatever K left.
            pressSaveKey(n, ns);
        }
        plan.stopBeforeSave = false;
        if (runWaitText(n, "Play again", 0, 20000) == std::string::npos) r.failure += " N did not save";
        std::string saved = hostReadFile(dir, "RANKS.CLV");
        if (together) {
            // K's result is in when K renamed before it died, whether N saved
            // before or after.
            r.killedAfterRename = saved.find("Killed " + killed) != std::string::npos;
            r.killedBeforeRename = !r.killedAfterRename;
        }
        std::vector<RankLine> expected = r.killedAfterRename ? plus(before, "Killed " + killed) : before;
        expected = plus(expected, "Next " + next);
        // Saved together, the two new players tie at 0 and stand in the order
        // their saves came: N's first when N saved before K renamed.
        bool whole = saved == rankFileText(expected) ||
                     (together && r.killedAfterRename &&
                      saved == rankFileText(plus(plus(before, "Next " + next), "Killed " + killed)));
        if (!whole) r.failure += " N's save is not whole";
        if (!hostFileExists(dir, "RANKS.CLV.LCK")) r.failure += " no lock file beside RANKS.CLV";
        r.nextLeftTemp = hostFileExists(dir, tempName(n.proc.pid));
        // The next save sweeps away what the killed one left. Saved together,
        // N may have saved before K began to write, and then K's temporary
        // file waits for the save after.
        for (const std::string& name : saveTempFiles(dir)) {
            if (together && name == tempName(k.proc.pid)) continue;
            r.failure += " left: " + name;
        }
        playOn(n, ns, plan, 20000);
        if (runWaitExit(n, 5000) != 0) r.failure += " N ended with " + std::to_string(n.proc.exitCode);
    }
    std::string logs = hostWithoutDoorLogLines(hostDoorLog(k.proc) + hostDoorLog(n.proc));
    if (!logs.empty()) r.failure += " stderr: " + logs;
    hostClose(k.proc);
    hostClose(n.proc);
    hostRemoveTree(dir);
    return r;
}

// CLAYV_KILLS runs of killOnce, ten at a time, each killed at a delay drawn
// from seed. The save begins some 20 ms after its key (the key wait's pause)
// and takes a few milliseconds with its flushes; the kills spread around it.
std::vector<KillResult> killRuns(uint32_t seed, bool together) {
    int count = reliabilityCount("CLAYV_KILLS", 10);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(15000, 32000);
    std::vector<int> delays;
    for (int i = 0; i < count; ++i) delays.push_back(delay(random));
    std::vector<KillResult> results(static_cast<size_t>(count));
    runConcurrently(count, 10, [&](int i) { results[size_t(i)] = killOnce(i, delays[size_t(i)], together); });
    return results;
}

TEST(ReliabilitySave, KilledSavesLeaveTheOldFileOrTheNewOne) {
    uint32_t seed = reliabilitySeed("CLAYV_KILLS");
    std::vector<KillResult> results = killRuns(seed, false);
    int count = static_cast<int>(results.size());

    int before = 0, after = 0, temps = 0;
    for (const KillResult& r : results) {
        SCOPED_TRACE("kill " + std::to_string(r.delayUs) + " us after the key");
        EXPECT_EQ(r.failure, "");
        EXPECT_FALSE(r.nextLeftTemp) << "the next save left its temporary file";
        before += r.killedBeforeRename;
        after += r.killedAfterRename;
        temps += r.tempLeft;
    }
    std::printf("[kills] seed %u: %d kills, %d left the old file (%d of them inside the write, their "
                "temporary file left), %d left the new file\n",
                seed, count, before, temps, after);
}

// Both save at once and one is killed in the middle: the rankings lock of
// the killed door is released with it, so the other saves at once, and the
// file holds the other's result with the killed one's or without it.
TEST(ReliabilitySave, AKilledSaverNeverHoldsUpTheOtherNodesSave) {
    uint32_t seed = reliabilitySeed("CLAYV_KILLS");
    std::vector<KillResult> results = killRuns(seed, true);
    int count = static_cast<int>(results.size());
    int with = 0;
    for (const KillResult& r : results) {
        SCOPED_TRACE("kill " + std::to_string(r.delayUs) + " us after the key");
        EXPECT_EQ(r.failure, "");
        EXPECT_FALSE(r.nextLeftTemp) << "the other save left its temporary file";
        with += r.killedAfterRename;
    }
    std::printf("[kills together] seed %u: %d kills during two saves at once; the killed door's result is in "
                "%d times, the other door saved every time\n",
                seed, count, with);
}

// A door in dir played up to the key before its save; then spoil() spoils
// the save, the key is pressed, and the door must end with expectedExit and
// leave RANKS.CLV as it was, with no temporary file, telling the caller
// and the sysop (expectedReason).
void saveFails(const std::string& dir, void (*spoil)(const std::string&), int expectedExit,
               const std::string& expectedReason, const std::string& alsoSaid = "") {
    writeControlFile(dir);
    // LOGSTDERR ON: a folder that refuses the save refuses the log too, so
    // the sysop of this headless door reads why on standard error.
    hostWriteFile(dir, "CLAYV.CTL", hostReadFile(dir, "CLAYV.CTL") + "LOGSTDERR ON\r\n");
    writeDorinfo(dir, "1", "FAILING", "SAVE");
    const std::string before = rankFileText(largeTable());
    hostWriteFile(dir, "RANKS.CLV", before);
    DoorOptions options;
    options.sysopTerminal = false;
    DoorRun run;
    ASSERT_TRUE(runStart(run, dir, options));
    PlayState state;
    PlayPlan plan;
    plan.stopBeforeSave = true;
    ASSERT_TRUE(playOn(run, state, plan, gameMs) && !run.proc.exited) << run.proc.caller.bytes;
    size_t seen = run.proc.caller.bytes.size();
    spoil(dir);
    pressSaveKey(run, state);
    EXPECT_EQ(runWaitExit(run, 10000), expectedExit);
    EXPECT_EQ(hostReadFile(dir, "RANKS.CLV"), before);
    EXPECT_EQ(saveTempFiles(dir), std::vector<std::string>());
    // The caller is told in one line after the blank line that precedes the
    // save; the sysop of a headless door reads why on standard error.
    EXPECT_EQ(run.proc.caller.bytes.substr(seen), " \r\nSorry, your score could not be saved.\r\n");
    EXPECT_NE(hostDoorLogLines(hostDoorLog(run.proc)).find(expectedReason), std::string::npos)
        << hostDoorLog(run.proc);
    EXPECT_NE(hostDoorLogLines(hostDoorLog(run.proc)).find(alsoSaid), std::string::npos) << hostDoorLog(run.proc);
    EXPECT_EQ(hostWithoutDoorLogLines(hostDoorLog(run.proc)), "");
    hostClose(run.proc);
}

struct ReliabilityFolder : ::testing::Test {
    std::string dir, door;
    bool mounted = false;
    void SetUp() override {
        dir = hostTempDir();
        door = dir + "/door";
        ASSERT_EQ(mkdir(door.c_str(), 0755), 0);
    }
    void TearDown() override {
        if (mounted) umount2(door.c_str(), MNT_DETACH);
        chmod(door.c_str(), 0755);
        hostRemoveTree(dir);
    }
};

void fillDisk(const std::string& dir) {
    FILE* f = std::fopen((dir + "/FILLER").c_str(), "wb");
    if (!f) return;
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
    }
    std::fclose(f);
}

TEST_F(ReliabilityFolder, FullDiskEndsWithTheWriteErrorAndKeepsTheOldFile) {
    if (mount("tmpfs", door.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root): " << std::strerror(errno);
    mounted = true;
    saveFails(door, fillDisk, 101, "error: RANKS.CLV cannot be written: write error or disk full (error 101)");
}

// The door's folder is made read-only under it: a bind mount remounted
// read-only (root is not stopped by permissions), else its permissions.
void makeReadOnly(const std::string& dir) {
    if (geteuid() == 0) {
        mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
    } else {
        chmod(dir.c_str(), 0555);
    }
}

TEST_F(ReliabilityFolder, ReadOnlyFolderEndsWithAccessDeniedAndKeepsTheOldFile) {
    if (geteuid() == 0) {
        if (mount(door.c_str(), door.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "the folder cannot be bind-mounted here: " << std::strerror(errno);
        mounted = true;
    }
    // No save has made the lock file yet, and the folder refuses it. Root's
    // folder is a read-only mount, which refuses the log too: the first
    // line lost says why.
    const std::string logRefused = geteuid() == 0 ? "warning: the log CLAYV.LOG cannot be kept: " + door +
                                                        "/CLAYV.LOG cannot be written by user root (Read-only file system)"
                                                  : "";
    saveFails(door, makeReadOnly, 5, "error: RANKS.CLV: the lock cannot be had, access denied (error 5)", logRefused);
}

}  // namespace
