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

TEST(OutsideText, CleansToATextThatCleansToItself) {
    const CleanCase cases[] = {
        // The UTF-8 of Greek Gamma, o umlaut, pound, Gamma, i circumflex, E
        // acute: its PC characters are the UTF-8 of a box corner and the
        // inverted not sign, whose PC characters are the UTF-8 of e acute.
        {"PC characters that spell UTF-8 twice", "\xce\x93\xc3\xb6\xc2\xa3\xce\x93\xc3\xae\xc3\x89", "\x82"},
        {"a control that joins a sequence", "\xc3\x1b\xb6", "\x94"},
        {"the 8-bit CSI", "A\x9b" "2J", "A?2J"},
        {"the cent sign in UTF-8", "5\xc2\xa2", "5?"},
    };
    for (const CleanCase& c : cases) {
        EXPECT_EQ(outsideTextClean(c.in), c.out) << c.name;
        EXPECT_EQ(outsideTextClean(outsideTextClean(c.in)), outsideTextClean(c.in)) << c.name;
    }
    // A cut keeps a text that cleans to itself.
    EXPECT_EQ(outsideTextClean("\xc3\xb6\xce\x93\xc3\xb6\xc2\xa3", 2), "\x94\xc3");
    EXPECT_EQ(outsideTextClean("\xc3\xb6\xce\x93\xc3\xb6\xc2\xa3", 1), "\x94");
}
