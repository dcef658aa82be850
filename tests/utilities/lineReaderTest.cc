// The local line prompts on a UTF-8 terminal: what is typed there becomes PC
// characters, as the door's files hold them, one character per letter.
#include <gtest/gtest.h>

#include <string>

#include "codec/screen.h"
#include "platform/fake/fakePlatform.h"
#include "platform/keyboard.h"

namespace {

struct TypedCase {
    const char* name;
    std::string typed;   // the terminal's bytes, Enter included
    size_t maxLength;
    std::string line;    // what the line holds, in PC characters
};

TEST(LineReader, UtfEightTypedAtTheTerminalBecomesPcCharacters) {
    const TypedCase cases[] = {
        {"a letter of the PC set", "J\xc3\xb6rg\r", 255, "J\x94rg"},
        {"three in a row", "\xc3\x9f\xc3\xa9\xc3\x85\r", 255, "\xe1\x82\x8f"},
        {"a three-byte letter", "\xe2\x96\x91!\r", 255, "\xb0!"},
        {"no PC character for it", "5\xe2\x82\xac\r", 255, "5?"},
        {"four bytes", "\xf0\x9f\x98\x80x\r", 255, "?x"},
        {"a lead byte with no sequence behind it", "\xc3r\r", 255, "\xc3r"},
        {"a lone continuation byte", "\xb6\r", 255, "\xb6"},
        {"Enter in the middle of a sequence", "a\xe2\x96\r", 255, "a\xe2\x96"},
        {"backspace after a letter takes it whole", "J\xc3\xb6\x08o\r", 255, "Jo"},
        {"the cap counts letters", "ab\xc3\xb6\xc3\xb6\r", 3, "ab\x94"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        fakeReset();
        fakeType(c.typed);
        EXPECT_EQ(keyboardReadLine(c.maxLength), c.line);
        // Echoed as it is kept: each PC character in one cell.
        EXPECT_EQ(screenRowText(1).substr(0, c.line.size() + 1), c.line + " ");
        EXPECT_TRUE(fake.localKeys.empty());
    }
}

}  // namespace
