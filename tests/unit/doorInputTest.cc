#include "door/io/doorInput.h"
#include "door/io/doorLineEdit.h"

#include <cstring>
#include <utility>
#include <vector>

#include "doorFixture.h"

class DoorInput : public ::testing::Test {
protected:
    void SetUp() override { resetRemoteDoor(); }
};

// The characters doorGetKey delivers for what the caller sends, all of it
// arrived before the first key is taken.
static std::string keysFor(const std::string& sent, int count) {
    resetRemoteDoor();
    fakeLineSend(sent);
    std::string got;
    for (int i = 0; i < count; ++i) got += static_cast<char>(doorGetKey());
    return got;
}

// The caller's escape sequences go through the local keyboard's decoder:
// each is one key, the cursor keys in every form a terminal sends them
// become the game's control characters, any other key is dropped whole,
// and what follows comes through untouched.
TEST_F(DoorInput, CallerEscapeSequencesAreOneKeyEach) {
    struct SequenceCase {
        const char* what;
        std::string sent;
        std::string keys;
    };
    const SequenceCase cases[] = {
        {"up", "\x1b[A!", "\x05!"},
        {"down", "\x1b[B!", "\x18!"},
        {"right", "\x1b[C!", "\x04!"},
        {"left", "\x1b[D!", "\x13!"},
        {"a digit before the letter", "\x1b[2B!", "\x18!"},
        {"Ctrl-Up, a modifier parameter", "\x1b[1;5A!", "\x05!"},
        {"Shift-Left", "\x1b[1;2D!", "\x13!"},
        {"up in application cursor mode", "\x1bOA!", "\x05!"},
        {"F5", "\x1b[15~!", "!"},
        {"Ctrl-F5", "\x1b[15;5~!", "!"},
        {"F1 as SS3", "\x1bOP!", "!"},
        {"Home, Delete, Page Down", "\x1b[H\x1b[3~\x1b[6~!", "!"},
        {"the Linux console's F1", "\x1b[[A!", "!"},
        {"an unknown final", "\x1b[Zq", "q"},
        {"a byte that ends a sequence unread is a key", "\x1b[1\rq", "\rq"},
        {"a sequence longer than any key: its first 32 bytes are dropped", "\x1b[" + std::string(40, '1') + "A!",
         std::string(10, '1') + "A!"},
        {"ESC and a letter: ESC, then the letter", "\x1bxy", "\x1bxy"},
        {"ESC and O alone", "\x1bO", "\x1bO"},
        {"ESC O and a byte no key ends with", "\x1bO1", "\x1bO1"},
        {"ESC ESC and up", "\x1b\x1b[A!", "\x1b\x05!"},
        {"ESC and [ alone", "\x1b[", "\x1b["},
        {"Ctrl-A and Ctrl-N are dropped", "\x01\x0ez", "z"},
    };
    for (const SequenceCase& c : cases) {
        resetRemoteDoor();
        fakeLineSend(c.sent);
        std::string got;
        while (doorKeyPressed() || doorState.pushedBackKey != 0) got += static_cast<char>(doorGetKey());
        EXPECT_EQ(got, c.keys) << c.what;
    }
}

// A sequence whose bytes come apart (a slow link) is still one key, as long
// as each piece comes within a pause of the one before.
TEST_F(DoorInput, ASequenceSplitAcrossArrivalsIsOneKey) {
    fakeLineSend("\x1b[");
    fakeLineAt(ms(30), '1');
    fakeLineAt(ms(45), '5');
    fakeLineAt(ms(60), '~');
    fakeLineAt(ms(70), 'k');
    EXPECT_EQ(doorGetKey(), 'k');
    fakeLineSend("\x1b[1;");
    fakeLineAt(fake.nowMicros + ms(15), '5');
    fakeLineAt(fake.nowMicros + ms(30), 'A');
    EXPECT_EQ(doorGetKey(), 5);
    EXPECT_FALSE(doorKeyPressed());
}

// A local key that comes while the caller's sequence is read stays the
// sysop's, for the next key.
TEST_F(DoorInput, ALocalKeyDuringACallersSequenceIsKept) {
    fakeLineSend("\x1b[");
    fakeKeyAt(ms(5), 'l');
    fakeLineAt(ms(10), 'A');
    EXPECT_EQ(doorGetKey(), 5);
    EXPECT_EQ(doorGetKey(), 'l');
    EXPECT_FALSE(doorState.remoteKeySeen);
}

// The line tells the door once that it carries no telnet; the door says so
// once in its log, and the keys go on.
TEST_F(DoorInput, ALineWithoutTelnetIsLoggedOnce) {
    fakeLineSend("\xff" "1x");
    fake.lineTelnetDropped = true;
    EXPECT_EQ(doorGetKey(), 0xff);
    EXPECT_EQ(doorGetKey(), '1');
    EXPECT_EQ(doorGetKey(), 'x');
    std::string log = fakeFile("CLAYV.LOG");
    size_t first = log.find("carries no telnet");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("carries no telnet", first + 1), std::string::npos) << log;
}

// Enter as today's terminals send it, and the caller's NULs: each Enter is
// one CR, and once the keys are taken nothing is left waiting.
TEST_F(DoorInput, EnterIsOneKeyAndNulsAreNoKeys) {
    struct EnterCase {
        const char* what;
        std::string sent;
        std::string keys;
    };
    const EnterCase cases[] = {
        {"CR", "\r", "\r"},
        {"CR NUL", std::string("\r\0", 2), "\r"},
        {"CR LF", "\r\n", "\r"},
        {"CR NUL twice, then a key", std::string("\r\0\r\0x", 5), "\r\rx"},
        {"CR LF, then a key", "\r\nx", "\rx"},
        {"NULs around a key", std::string("\0\0a\0", 4), "a"},
        {"a NUL alone", std::string("\0", 1), ""},
        {"an LF that follows no CR is a key", "a\n", "a\n"},
        {"only one LF belongs to the Enter", "\r\n\n", "\r\n"},
    };
    for (const EnterCase& c : cases) {
        resetRemoteDoor();
        fakeLineSend(c.sent);
        std::string got;
        while (doorKeyPressed()) got += static_cast<char>(doorGetKey());
        EXPECT_EQ(got, c.keys) << c.what;
        EXPECT_TRUE(fake.lineInput.empty()) << c.what;
    }
}

TEST_F(DoorInput, TheRestOfAnEnterThatComesDuringThePauseIsPartOfIt) {
    fakeLineSend("\r");
    fakeLineAt(ms(5), '\n');
    fakeLineAt(ms(8), 0);
    fakeLineAt(ms(1000), 'k');
    EXPECT_EQ(doorGetKey(), 13);
    EXPECT_FALSE(doorKeyPressed());
    EXPECT_EQ(doorGetKey(), 'k');
}

TEST_F(DoorInput, ANulNeverAnswersAWaitNorTakesTheNextKey) {
    // "Hit any key" is answered with CR NUL; the next wait gets the next key.
    fakeLineSend(std::string("\r\0", 2));
    fakeLineAt(ms(500), 0);
    fakeLineAt(ms(3000), 'k');
    EXPECT_TRUE(doorKeyPressed());
    EXPECT_EQ(doorGetKey(), 13);
    EXPECT_FALSE(doorKeyPressed());
    fake.nowMicros = ms(600);
    EXPECT_FALSE(doorKeyPressed());
    EXPECT_EQ(doorGetKey(), 'k');
    EXPECT_GE(fake.nowMicros, ms(3000));
}

TEST_F(DoorInput, ReadLineTakesDelAsBackspaceAndCrNulAsEnter) {
    fakeLineSend(std::string("12\x7f" "5\r\0", 6));
    fakeLineAt(ms(2000), 'x');
    EXPECT_EQ(doorReadLine(), "15");
    EXPECT_EQ(fake.lineOutput, "12\b \b5\r\n");
    EXPECT_EQ(doorGetKey(), 'x');
}

// An ESC waits only as long as the rest of a sequence takes to come: with
// nothing after it, it is ESC well before a key typed a tenth of a second
// later, and that key is one of its own; the bytes of a sequence that come
// each within that time of the one before make one key with it.
TEST_F(DoorInput, LoneEscapeIsDeliveredOnceNoSequenceCanFollow) {
    fakeLineAt(0, 27);
    fakeLineAt(ms(100), 'x');
    EXPECT_EQ(doorGetKey(), 27);
    // Not before the rest of a sequence could still have come (its bytes
    // 15 ms apart below make one key).
    EXPECT_GE(fake.nowMicros, ms(15));
    EXPECT_LT(fake.nowMicros, ms(100));
    EXPECT_EQ(doorState.pushedBackKey, 0);
    EXPECT_EQ(doorGetKey(), 'x');

    resetRemoteDoor();
    int64_t at = 0;
    for (char byte : std::string("\x1b[1;5A")) {
        fakeLineAt(at, static_cast<uint8_t>(byte));
        at += ms(15);
    }
    fakeLineAt(at + ms(100), '!');
    EXPECT_EQ(doorGetKey(), 5);  // Ctrl-Up: the game's up
    EXPECT_EQ(doorGetKey(), '!');
}

TEST_F(DoorInput, EscapeFollowedByCtrlNStillDropsIt) {
    EXPECT_EQ(keysFor("\x1b\x0e" "a", 2), "\x1b" "a");
}

TEST_F(DoorInput, PushedBackKeyIsNotSeenByKeyPressed) {
    fakeLineSend("\x1bx");
    EXPECT_EQ(doorGetKey(), 27);
    EXPECT_EQ(doorState.pushedBackKey, 'x');
    EXPECT_FALSE(doorKeyPressed());
    EXPECT_EQ(doorGetKey(), 'x');
}

TEST_F(DoorInput, LocalKeyWinsAndMarksTheSource) {
    fakeLineSend("r");
    EXPECT_EQ(doorWaitChar(), 'r');
    EXPECT_TRUE(doorState.remoteKeySeen);
    fakeType("l");
    EXPECT_EQ(doorWaitChar(), 'l');
    EXPECT_FALSE(doorState.remoteKeySeen);
}

TEST_F(DoorInput, ExtendedKeysThatAreNoSysopKeysArriveAsScanCodes) {
    fakeType(std::string("\0;", 2));  // F1
    EXPECT_EQ(doorGetKey(), 59);
    fakeType(std::string("\0K", 2));  // left arrow
    EXPECT_EQ(doorGetKey(), 75);
}

struct MinuteWaitCase {
    const char* name;
    bool statusLineOn;
    bool localKey;       // the key comes from the sysop, not the caller
    int fewestWakeUps, mostWakeUps;
};

// A door waits a minute for a key: it sleeps until the key comes, waking
// once a second for the status line when that is on, and only for the key
// (and the key wait's 20 ms pause) when it is off.
TEST_F(DoorInput, AWaitingDoorWakesABoundedNumberOfTimesAMinute) {
    const MinuteWaitCase cases[] = {
        {"status line on, the caller's key", true, false, 58, 64},
        {"status line on, a local key", true, true, 58, 64},
        {"status line off, the caller's key", false, false, 1, 3},
        {"status line off, a local key", false, true, 1, 3},
    };
    for (const MinuteWaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetRemoteDoor();
        doorState.statusLineOn = c.statusLineOn;
        doorState.timeLimitMinutes = 60;
        doorState.statusRedraw = true;
        if (c.localKey) {
            fakeKeyAt(secs(60), 'k');
        } else {
            fakeLineAt(secs(60), 'k');
        }
        EXPECT_EQ(doorGetKey(), 'k');
        EXPECT_GE(fake.wakeUps, c.fewestWakeUps);
        EXPECT_LE(fake.wakeUps, c.mostWakeUps);
        // Each wake-up looks at the keyboard and the line a few times only.
        EXPECT_LE(fake.polls, 4 * c.mostWakeUps + 4);
        EXPECT_LT(fake.nowMicros, secs(60) + ms(25));
    }
}

TEST_F(DoorInput, StatusLineIsRedrawnOnceASecondWhileWaiting) {
    doorState.statusLineOn = true;
    doorState.timeLimitMinutes = 60;
    doorState.statusRedraw = true;
    fakeLineAt(ms(10500), 'k');
    EXPECT_EQ(doorGetKey(), 'k');
    // The first poll and then every second: about 11 waits for 10.5 s.
    EXPECT_GE(fake.waits, 10);
    EXPECT_LE(fake.waits, 12);
}

TEST_F(DoorInput, EditKeyReplacesNonPrintingCharacters) {
    fakeLineSend("\x07\x09\x7f\xe9\x08\x7e\x80");
    EXPECT_EQ(doorGetEditKey(), '.');
    EXPECT_EQ(doorGetEditKey(), 9);
    // DEL is a backspace.
    EXPECT_EQ(doorGetEditKey(), 8);
    EXPECT_EQ(doorGetEditKey(), '.');
    EXPECT_EQ(doorGetEditKey(), 8);
    EXPECT_EQ(doorGetEditKey(), '~');
    EXPECT_EQ(doorGetEditKey(), '.');
}

TEST_F(DoorInput, ReadLineEditsAndEchoes) {
    fakeLineSend("\bab\bc\t\x1b[A\r");
    // The tab is echoed as typed but never kept: the line is cleaned.
    EXPECT_EQ(doorReadLine(), "ac.");
    EXPECT_EQ(fake.lineOutput, "ab\b \bc\t.\r\n");
}

TEST_F(DoorInput, StackedCommandsAreHandedOutOnePerLine) {
    fakeLineSend("3;5;7\r");
    EXPECT_EQ(doorReadLine(), "3");
    fake.lineOutput.clear();
    EXPECT_EQ(doorReadLine(), "5");
    EXPECT_EQ(doorReadLine(), "7");
    EXPECT_EQ(fake.lineOutput, "5\r\n7\r\n");
    EXPECT_EQ(doorState.stackedInput, "");
}

TEST_F(DoorInput, StackingEdges) {
    fakeLineSend(";5\r");
    EXPECT_EQ(doorReadLine(), "");
    EXPECT_EQ(doorState.stackedInput, "5");
    doorState.stackedInput.clear();
    fakeLineSend("5;\r");
    EXPECT_EQ(doorReadLine(), "5");
    EXPECT_EQ(doorState.stackedInput, "");
    doorState.stackingAllowed = false;
    fakeLineSend("1;2\r");
    EXPECT_EQ(doorReadLine(), "1;2");
}

// What is typed past the cap is neither kept nor echoed: the caller sees the
// line the door reads, and a backspace there takes back a kept character.
TEST_F(DoorInput, LongLinesKeepAndEchoTheirFirst255Characters) {
    fakeLineSend(std::string(300, 'a') + "\r");
    EXPECT_EQ(doorReadLine(), std::string(255, 'a'));
    EXPECT_EQ(fake.lineOutput, std::string(255, 'a') + "\r\n");
    fake.lineOutput.clear();
    fakeLineSend(std::string(260, 'a') + "\x7f" "b\r");
    EXPECT_EQ(doorReadLine(), std::string(254, 'a') + "b");
    EXPECT_EQ(fake.lineOutput, std::string(255, 'a') + "\b \bb\r\n");
}

TEST_F(DoorInput, FloodOfBrokenBytesNeverStalls) {
    std::string junk;
    for (int i = 0; i < 2000; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
    junk += std::string("\x1b[\x1b[9\x1b\x00\xff\r", 9);
    fakeLineSend(junk);
    int lines = 0;
    while (!fake.lineInput.empty() && lines < 2000) {
        doorReadLine();
        ++lines;
    }
    EXPECT_TRUE(fake.lineInput.empty());
}

TEST_F(DoorInput, CarrierLossEndsTheWait) {
    fake.hangupMicros = ms(3000);
    try {
        doorGetKey();
        FAIL() << "the wait went on without a carrier";
    } catch (const FakeProgramExit& end) {
        EXPECT_EQ(end.code, 0);
    }
    EXPECT_NE(screenRowText(2).find("Carrier Dropped, returning to BBS."), std::string::npos);
}

TEST_F(DoorInput, SleepUntilInputWatchesTheCarrier) {
    fake.hangupMicros = ms(1000);
    EXPECT_THROW(doorSleepUntilInput(ms(300000)), FakeProgramExit);
    EXPECT_LT(fake.nowMicros, ms(2000));
}

struct MergedKeysCase {
    const char* name;
    std::vector<std::pair<int64_t, char>> caller, local;  // (moment in ms, key)
    const char* delivered;
};

// Keys from both sides that wait together (the door was busy meanwhile) all
// reach the door, the earliest first; at the same moment the caller's goes
// first. None is lost to the other side's key of the same wake-up.
TEST_F(DoorInput, KeysFromBothSidesArriveAllAndInTheOrderTheyCame) {
    const MergedKeysCase cases[] = {
        {"the same wake-up", {{5, 'c'}}, {{5, 'l'}}, "cl"},
        {"the local key first", {{20, 'c'}}, {{10, 'l'}}, "lc"},
        {"interleaved", {{10, 'a'}, {30, 'c'}}, {{20, 'b'}, {40, 'd'}}, "abcd"},
        {"a burst from each", {{10, '1'}, {10, '2'}}, {{15, 'x'}, {15, 'y'}}, "12xy"},
    };
    for (const MergedKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetRemoteDoor();
        for (const auto& [at, key] : c.caller) fakeLineAt(ms(at), static_cast<uint8_t>(key));
        for (const auto& [at, key] : c.local) fakeKeyAt(ms(at), static_cast<uint8_t>(key));
        fake.nowMicros = ms(100);
        std::string got;
        for (size_t i = 0; i < std::strlen(c.delivered); ++i) got += static_cast<char>(doorWaitChar());
        EXPECT_EQ(got, c.delivered);
        EXPECT_TRUE(fake.lineInput.empty());
        EXPECT_TRUE(fake.localKeys.empty());
    }
}
