// The sysop's console on the test double: the frames of the watch protocol,
// the keys a watcher may give and when the door takes them, and what the
// door tells the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/watchProtocol.h"
#include "door/io/doorChat.h"
#include "door/io/doorInput.h"
#include "door/io/doorSysop.h"
#include "door/io/doorSystemInfo.h"
#include "door/log/doorLog.h"
#include "door/watched/doorWatch.h"
#include "door/watched/doorWatchKeys.h"
#include "doorFixture.h"
#include "platform/fake/fakeNodeWatch.h"
#include "platform/fake/fakeStandardOutput.h"
#include "platform/keyboard.h"

static std::string frameOf(uint8_t type, const std::string& payload) {
    std::string out;
    watchAppendFrame(out, type, payload);
    return out;
}

// Every frame the bytes hold, fed all at once or one byte at a time.
static std::vector<WatchFrame> parseAll(WatchParser& parser, const std::string& bytes, bool oneByOne) {
    std::vector<WatchFrame> frames;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t step = oneByOne ? 1 : bytes.size();
    for (size_t at = 0; at < bytes.size(); at += step) {
        const uint8_t* p = data + at;
        size_t count = std::min(step, bytes.size() - at);
        WatchFrame frame;
        while (watchParse(parser, p, count, frame)) frames.push_back(frame);
        EXPECT_EQ(count, 0u);
    }
    return frames;
}

TEST(WatchProtocol, FramesComeThroughWholeHoweverTheBytesArrive) {
    std::string bytes = frameOf(watchHello, watchHelloPayload(26, 80)) + frameOf(watchKeys, "\x1b" "c") +
                        frameOf(watchSize, watchSizePayload(50, 132)) + frameOf(watchDetach, "");
    for (bool oneByOne : {false, true}) {
        WatchParser parser;
        watchParserStart(parser, watchRequestMaxPayload);
        std::vector<WatchFrame> frames = parseAll(parser, bytes, oneByOne);
        ASSERT_EQ(frames.size(), 4u) << oneByOne;
        WatchRequest request;
        ASSERT_TRUE(watchCheckRequest(frames[0], request));
        EXPECT_EQ(request.type, watchHello);
        EXPECT_EQ(request.rows, 26);
        EXPECT_EQ(request.columns, 80);
        EXPECT_EQ(frames[1].payload, "\x1b" "c");
        ASSERT_TRUE(watchCheckRequest(frames[2], request));
        EXPECT_EQ(request.rows, 50);
        EXPECT_EQ(request.columns, 132);
        EXPECT_EQ(frames[3].type, watchDetach);
        EXPECT_TRUE(parser.pending.empty());
    }
}

TEST(WatchProtocol, ALengthBeyondTheLimitFailsAndKeepsNothing) {
    WatchParser parser;
    watchParserStart(parser, watchRequestMaxPayload);
    std::string bytes = frameOf(watchKeys, std::string(65, 'a'));
    std::vector<WatchFrame> frames = parseAll(parser, bytes.substr(0, 3), true);
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(parser.failed);
    EXPECT_TRUE(parser.pending.empty());
    // A failed parser takes nothing more.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + 3;
    size_t count = 5;
    WatchFrame frame;
    EXPECT_FALSE(watchParse(parser, p, count, frame));
    // Up to the limit a frame passes, and the pending bytes never exceed it.
    watchParserStart(parser, watchRequestMaxPayload);
    std::string whole = frameOf(watchKeys, std::string(64, 'a'));
    for (size_t i = 0; i + 1 < whole.size(); ++i) {
        const uint8_t* q = reinterpret_cast<const uint8_t*>(whole.data()) + i;
        size_t one = 1;
        EXPECT_FALSE(watchParse(parser, q, one, frame));
        EXPECT_LE(parser.pending.size(), watchHeaderSize + watchRequestMaxPayload);
    }
    const uint8_t* last = reinterpret_cast<const uint8_t*>(whole.data()) + whole.size() - 1;
    size_t one = 1;
    EXPECT_TRUE(watchParse(parser, last, one, frame));
    EXPECT_EQ(frame.payload, std::string(64, 'a'));
}

TEST(WatchProtocol, RequestsAreCheckedFieldByField) {
    struct Case {
        uint8_t type;
        std::string payload;
        bool valid;
    };
    const Case cases[] = {
        {watchHello, watchHelloPayload(25, 80), true},
        {watchHello, watchHelloPayload(999, 999), true},
        {watchHello, watchHelloPayload(0, 80), false},
        {watchHello, watchHelloPayload(25, 1000), false},
        {watchHello, std::string("\x02") + watchSizePayload(25, 80), false},  // another version
        {watchHello, watchSizePayload(25, 80), false},                        // too short
        {watchSize, watchSizePayload(1, 1), true},
        {watchSize, watchSizePayload(1, 1) + "x", false},
        {watchKeys, "a", true},
        {watchKeys, "", false},
        {watchDetach, "", true},
        {watchDetach, "x", false},
        {watchQuery, "", true},
        {watchOutput, "x", false},  // the door's own frames never come from a watcher
        {'Z', "", false},
    };
    for (const Case& c : cases) {
        WatchRequest request;
        WatchFrame frame{c.type, c.payload};
        EXPECT_EQ(watchCheckRequest(frame, request), c.valid) << c.type << " " << c.payload.size();
    }
}

TEST(WatchProtocol, TheInfoAnswerCountsTheTimeLeftDownFromItsMeasure) {
    WatchNodeStatus status = {4, "JANE DOE", "level 2, round 3", "12:00:00", true, 90, secs(10)};
    struct Case {
        int64_t now;
        const char* left;
    };
    const Case cases[] = {
        {secs(10), "1:30"}, {secs(10) + 999999, "1:30"}, {secs(41), "0:59"}, {secs(100), "0:00"}, {secs(5000), "0:00"},
    };
    for (const Case& c : cases) {
        std::string expected = std::string("4\tJANE DOE\t") + c.left + "\tlevel 2, round 3\t12:00:00";
        EXPECT_EQ(watchInfoPayload(status, c.now), expected) << c.now;
    }
    // No time limit: the field stays, empty. A tab or an escape in a text
    // cannot make a field of its own or reach the lister's terminal.
    status = {12, "A\tB\x1b[2J", "in\nchat", "x\x7f", false, 90, 0};
    EXPECT_EQ(watchInfoPayload(status, secs(1)), "12\tA?B?[2J\t\tin?chat\tx?");
}

// The keys that pass, as the door's keyboard gets them.
static std::string passed(const std::string& typed, bool* shellRefused = nullptr, size_t room = 128,
                          bool typing = true, bool* screenAsked = nullptr) {
    uint8_t out[128];
    WatchKeysResult result =
        watchFilterKeys(reinterpret_cast<const uint8_t*>(typed.data()), typed.size(), typing, out, room);
    if (shellRefused != nullptr) *shellRefused = result.shellRefused;
    if (screenAsked != nullptr) *screenAsked = result.screenAsked;
    return std::string(reinterpret_cast<char*>(out), result.count);
}

TEST(WatchKeys, OnlyTheSysopsKeysAndChatTypingPass) {
    struct Case {
        std::string typed;
        std::string passes;
    };
    const std::string none;
    const Case cases[] = {
        {"hello, 42!", "hello, 42!"},
        {"\r", "\r"},
        {"\x7f", "\b"},       // the Backspace of today's terminals
        {"\b", "\b"},
        {"\x1b", "\x1b"},     // a lone ESC ends chat
        {"\x1b" "c", std::string("\0\x2e", 2)},   // Alt-C
        {"\x1b" "i", std::string("\0\x17", 2)},   // Alt-I
        {"\x1b" "h", std::string("\0\x23", 2)},   // Alt-H
        {"\x1b" "f", std::string("\0\x21", 2)},   // Alt-F
        {"\x1b[A", std::string("\0\x48", 2)},     // up
        {"\x1bOB", std::string("\0\x50", 2)},     // down, application mode
        {"\x1b[C\x1b[D", none},                   // left and right are no sysop keys
        {"\x1b[15~\x1bOP\x1b[2~", none},          // function keys, Insert
        {"\x1bx\x1bq", none},                     // other Alt keys
        {"\x03\x1a\t\n\x01\x0e", none},           // control characters
        {std::string("\0", 1), none},             // Ctrl-@
        {"\xc3\xa9\x80\xff", none},               // bytes above ASCII
        {"a\x1b[Bb\x1bzc", std::string("a\0\x50" "bc", 5)},
    };
    for (const Case& c : cases) {
        bool refused = true;
        EXPECT_EQ(passed(c.typed, &refused), c.passes) << c.typed;
        EXPECT_FALSE(refused) << c.typed;
    }
}

TEST(WatchKeys, TypingPassesOnlyForASysopsScreen) {
    struct Case {
        std::string typed;
        std::string passes;
        bool asked;
    };
    const Case cases[] = {
        // No screen open: the caller's game never gets a watcher's typing.
        {"y\r\x1b\b k", "", false},
        {"\x1b[A" "n\x1b" "f", std::string("\0\x48\0\x21", 4), false},
        // Behind a key that opens a screen, the typing is that screen's.
        {"\x1b" "chi\r", std::string("\0\x2e" "hi\r", 5), true},
        {"a\x1b" "hb", std::string("\0\x23" "b", 3), true},
        {"\x1b" "i ", std::string("\0\x17 ", 3), true},
    };
    for (const Case& c : cases) {
        bool asked = !c.asked;
        EXPECT_EQ(passed(c.typed, nullptr, 128, false, &asked), c.passes) << c.typed;
        EXPECT_EQ(asked, c.asked) << c.typed;
    }
    // A screen key that found no room asks for nothing.
    bool asked = true;
    EXPECT_EQ(passed("\x1b" "cx", nullptr, 1, false, &asked), "");
    EXPECT_FALSE(asked);
}

TEST(WatchKeys, AltDIsRefusedAndReported) {
    bool refused = false;
    EXPECT_EQ(passed("a\x1b" "d" "b", &refused), "ab");
    EXPECT_TRUE(refused);
    EXPECT_EQ(passed("\x1b" "D", &refused), "");
    EXPECT_TRUE(refused);
}

TEST(WatchKeys, OnlyWholeKeysFitTheRoom) {
    EXPECT_EQ(passed("ab\x1b" "c", nullptr, 3), "ab");
    EXPECT_EQ(passed("a\x1b" "cb", nullptr, 3), std::string("a\0\x2e", 3));
}

class DoorWatch : public ::testing::Test {
protected:
    void SetUp() override {
        resetRemoteDoor();
        doorState.statusLineOn = true;
        doorState.timeCheckOn = true;
        doorState.timeLimitMargin = 2;
        doorState.nodeNumber = 4;
        doorState.userFirstName = "JANE";
        doorState.userLastName = "DOE";
        doorState.startTime = DoorStartTime{12, 0, 0, 0};
        doorState.timeLimitMinutes = 30;
        doorSetActivity("intro");
    }
};

TEST_F(DoorWatch, TheStatusSaysWhoWhatAndHowLong) {
    fake.nowMicros = 90 * 1000000LL;
    doorUpdateStatus();
    const WatchNodeStatus& s = fakeWatch.status;
    EXPECT_EQ(s.node, 4);
    EXPECT_EQ(s.caller, "JANE DOE");
    EXPECT_EQ(s.activity, "intro");
    EXPECT_TRUE(s.timed);
    EXPECT_EQ(s.secondsLeft, 30 * 60 - 90);
    // Credit from the arrows shows at the next update.
    doorSysopKey(72);
    doorUpdateStatus();
    EXPECT_EQ(fakeWatch.status.secondsLeft, 32 * 60 - 90);
    doorState.statusLineOn = false;
    doorUpdateStatus();
    doorWatchStatus();
    EXPECT_FALSE(fakeWatch.status.timed);
}

TEST_F(DoorWatch, ChatIsShownWhileItLastsAndHoldsTheDoorForTheSysop) {
    fakeType("hi");
    fakeKeyAt(ms(500), 27);
    doorChat();
    // The door went back to what it was doing, since the moment it began.
    EXPECT_EQ(fakeWatch.activities, (std::vector<std::string>{"intro", "chat", "intro"}));
    // Nested sysop's screens: a watcher's typing is the sysop's until the
    // outer one closes, and the game's again after it.
    doorSysopScreenOpened();
    doorSysopScreenOpened();
    doorSysopScreenClosed();
    fakeWatchSendAt(fake.nowMicros, 1, "x");
    ASSERT_TRUE(doorKeyPressed());
    EXPECT_EQ(keyboardReadKey(), 'x');
    doorSysopScreenClosed();
    fakeWatchSendAt(fake.nowMicros, 1, "y");
    EXPECT_FALSE(doorKeyPressed());
    EXPECT_TRUE(fakeWatch.input.empty());
}

// A caller's door at a prompt while a watcher types, frames at their
// moments; the caller answers "n" at 1 s. The watcher's typing reaches chat
// and never the game: a keys frame passes typing while a sysop's screen is
// open, behind a screen's key in the same bytes, or while such a key it
// sent earlier still waits to be taken.
TEST_F(DoorWatch, AWatchersTypingReachesASysopsScreenAndNeverTheGame) {
    struct Frame {
        int64_t at;
        std::string keys;
    };
    struct Case {
        std::vector<Frame> frames;
        std::string chatted;  // what the caller sees typed in chat
    };
    const Case cases[] = {
        {{{ms(0), "y\r\x1b"}, {ms(100), "\x1b" "c"}, {ms(200), "hi"}, {ms(300), "\x1b"}, {ms(400), "z\r"}}, "hi"},
        {{{ms(100), "\x1b" "c"}, {ms(100), "ho\x1b"}, {ms(400), "z"}}, "ho"},
        {{{ms(100), "\x1b" "chey\x1b"}, {ms(400), "z"}}, "hey"},
    };
    for (const Case& c : cases) {
        SetUp();
        for (const Frame& f : c.frames) fakeWatchSendAt(f.at, 1, f.keys);
        fakeLineAt(secs(1), 'n');
        EXPECT_EQ(doorGetKey(), 'n') << c.chatted;
        std::string shown = fake.lineOutput;
        size_t opened = shown.find("Chat mode enabled. ESC exits.");
        ASSERT_NE(opened, std::string::npos) << c.chatted;
        if (!c.chatted.empty()) {
            EXPECT_NE(shown.find(c.chatted, opened), std::string::npos) << c.chatted;
        }
        EXPECT_EQ(fakeWatch.activities, (std::vector<std::string>{"intro", "chat", "intro"})) << c.chatted;
    }
}

TEST_F(DoorWatch, AltDGetsItsWatcherANoteAndNoShell) {
    fakeWatchSendAt(ms(100), 7, "\x1b" "d");
    fakeWatchSendAt(ms(200), 8, "\x1b" "f");
    fakeLineAt(secs(1), 'n');
    EXPECT_EQ(doorGetKey(), 'n');
    ASSERT_EQ(fakeWatch.notes.size(), 1u);
    EXPECT_EQ(fakeWatch.notes[0].watcher, 7);
    EXPECT_EQ(fakeWatch.notes[0].text, "The shell (Alt-D) is not offered through the console.");
    EXPECT_TRUE(fake.shellRuns.empty());
    // The other watcher's Alt-F went through.
    EXPECT_TRUE(doorState.filterToggle);
}

// The last watcher leaving gives a sysop's screen its ESC, so that the caller
// is not left waiting for nobody; with no such screen open it gives nothing.
TEST_F(DoorWatch, TheLastWatcherLeavingEndsTheSysopsScreenItLeaves) {
    fakeKeyAt(ms(100), 'h');
    fakeWatchLeftAt(ms(300));
    doorChat();
    EXPECT_EQ(fake.nowMicros, ms(300) + ms(20));
    EXPECT_EQ(fakeWatch.activities, (std::vector<std::string>{"intro", "chat", "intro"}));

    fakeWatchLeftAt(ms(400));
    fakeLineAt(ms(500), 'n');
    EXPECT_EQ(doorGetKey(), 'n');

    // The help screen waits for the sysop's key alone: a watcher's, or the
    // last one's leaving.
    fakeWatchSendAt(ms(600), 1, "x");
    doorSysopHelp();
    fakeWatchLeftAt(ms(700));
    doorSystemInfo();
    EXPECT_EQ(fake.nowMicros, ms(700));
    EXPECT_EQ(fakeWatch.activities, (std::vector<std::string>{"intro", "chat", "intro", "sysop's help", "intro",
                                                              "sysop's information screen", "intro"}));
}

TEST_F(DoorWatch, TheHelpAndInformationScreensHoldTheDoorForTheSysop) {
    fakeKeyAt(ms(100), 'x');
    fakeKeyAt(ms(200), 'y');
    doorSysopHelp();
    doorSystemInfo();
    EXPECT_EQ(fakeWatch.activities,
              (std::vector<std::string>{"intro", "sysop's help", "intro", "sysop's information screen", "intro"}));
    EXPECT_EQ(doorState.sysopScreens, 0);
}

// The door hands the console its first reason only: the fake keeps the last
// one handed over.
TEST_F(DoorWatch, EachEndSaysHowTheFirstReasonStanding) {
    EXPECT_THROW(doorCarrierLost(), FakeProgramExit);
    EXPECT_EQ(fakeWatch.ending, "carrier dropped");
    doorLogEndsBy("farewell");
    EXPECT_EQ(fakeWatch.ending, "carrier dropped");

    SetUp();
    doorState.timeLimitMinutes = 10;
    fake.nowMicros = 9 * 60 * 1000000LL;
    EXPECT_THROW(doorUpdateStatus(), FakeProgramExit);
    EXPECT_EQ(fakeWatch.ending, "time limit");
}

TEST_F(DoorWatch, TheWatchCommandsRunBeforeTheDoorAndAnyOtherStartIsLeftToIt) {
    int code = -1;
    fakeStandardOutput.clear();
    fakeStandardError.clear();
    fake.args = {"/who"};
    EXPECT_TRUE(doorWatchCommand(code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fakeStandardOutput, "No node is running in this folder.\n");
    fake.args = {"/Watch", "2"};
    EXPECT_TRUE(doorWatchCommand(code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(fakeStandardError, "rangedoor: node 2 is not running here\n");
    for (const char* other : {"1", "/S", "/WHOM", ""}) {
        fake.args = {other};
        EXPECT_FALSE(doorWatchCommand(code)) << other;
    }
}

// A door without a terminal of its own draws its status line while it sleeps
// only when a watcher sees it: at once when the first watcher comes, then
// once a second until the last one leaves. Unwatched, the wait sleeps
// through to the key.
TEST_F(DoorWatch, AHeadlessDoorDrawsTheStatusLineOnlyWhileWatched) {
    struct Case {
        bool watched;
        int fewestWakeUps, mostWakeUps;
        std::string statusRow;
    };
    const Case cases[] = {
        {false, 1, 3, ""},
        // Drawn at 5 s, 6, 7 and 8 s (29 minutes and 52 seconds left), and
        // not after the watcher left at 8.5 s.
        {true, 5, 9, "JANE DOE"},
    };
    for (const Case& c : cases) {
        resetRemoteDoor();
        SetUp();
        fake.headless = true;
        doorState.screenRows = 25;
        doorState.statusRedraw = true;
        if (c.watched) {
            fakeWatchCameAt(secs(5));
            fakeWatchLeftAt(secs(8) + ms(500));
        }
        fakeLineAt(secs(12), 'k');
        fake.wakeUps = 0;
        doorSleepUntilInput(-1);
        EXPECT_EQ(fake.nowMicros, secs(12)) << c.watched;
        EXPECT_GE(fake.wakeUps, c.fewestWakeUps) << c.watched;
        EXPECT_LE(fake.wakeUps, c.mostWakeUps) << c.watched;
        std::string status = screenRowTrimmed(25);
        EXPECT_EQ(status.substr(0, c.statusRow.size()), c.statusRow) << c.watched;
        if (c.watched) {
            EXPECT_NE(status.find("Node 4"), std::string::npos) << status;
            EXPECT_NE(status.find("29:52"), std::string::npos) << status;
        } else {
            EXPECT_EQ(status, "") << status;
        }
    }
}
