/*
 * Checks how text from outside becomes bytes of the PC character set: control characters go, UTF-8
 * turns into single characters, and bytes that are not valid UTF-8 stay as they are. The length
 * limit and the padding of fields follow.
 */
#include "codec/outsideText.h"

#include <gtest/gtest.h>

struct CleanCase {
    const char* name;
    std::string in;
    std::string out;
};

TEST(OutsideText, CleansControlsAndTurnsUtf8IntoPcCharacters) {
    // Only the ESC itself is taken out of an escape sequence; the printable rest stays, so ESC [2J
    // leaves [2J.
    const CleanCase cases[] = {
        {"plain", "JOHN DOE", "JOHN DOE"},
        {"CR LF inside a name", "EVIL\r\n9", "EVIL9"},
        {"Ctrl-Z inside a name", "ZED\x1aQ", "ZEDQ"},
        {"an OSC title", "\x1b]0;pwn\x07X", "]0;pwnX"},
        {"a clear and colours", "\x1b[2J\x1b[1;31mRED", "[2J[1;31mRED"},
        {"DEL", "A\x7f" "B", "AB"},
        {"UTF-8 o umlaut", "J\xc3\xb6rg", "J\x94rg"},
        {"UTF-8 U umlaut", "J\xc3\x9cRGEN", "J\x9aRGEN"},
        {"UTF-8 box drawing", "\xe2\x94\x80", "\xc4"},
        {"UTF-8 with no PC character", "\xe2\x82\xac", "?"},
        {"a four-byte sequence", "\xf0\x9f\x98\x80!", "?!"},
        {"a PC character that is no UTF-8", "\x94\x81", "\x94\x81"},
        {"an overlong form stays PC bytes", "\xc0\xaf", "\xc0\xaf"},
        {"a cut sequence stays a PC byte", "A\xc3", "A\xc3"},
    };
    for (const CleanCase& c : cases) EXPECT_EQ(outsideTextClean(c.in), c.out) << c.name;
}

TEST(OutsideText, KeepsAtMostTheLengthAsked) {
    EXPECT_EQ(outsideTextClean("ABCDEFGH", 3), "ABC");
    // The limit counts characters given out, not bytes read: two bytes make one character here.
    EXPECT_EQ(outsideTextClean("\xc3\xb6\xc3\xb6\xc3\xb6", 2), "\x94\x94");
}

TEST(OutsideText, FitsAFieldToItsWidth) {
    EXPECT_EQ(outsideTextFit("AB", 4), "AB  ");
    EXPECT_EQ(outsideTextFit(std::string(100, 'L'), 30), std::string(30, 'L'));
}
