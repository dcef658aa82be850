/*
 * Checks the text helpers through tables of inputs and expected results. Two number parsers are
 * covered: numberFromText takes $ for hexadecimal and reports where it stopped, while
 * wholeNumberFromText takes decimal only, allows trailing blanks and reports the kind of fault.
 */
#include "codec/textUtil.h"

#include <gtest/gtest.h>

struct NumberCase {
    const char* text;
    int32_t value;
    // 0 when the whole text is a number, else the 1-based place where parsing stopped. Text that
    // runs out stops one past its end, so "-" gives 2; "2147483648" gives 10, the digit that
    // overflows.
    int errorPosition;
};

TEST(NumberFromText, Table) {
    const NumberCase cases[] = {
        {"5", 5, 0},           {"  5", 5, 0},         {"+5", 5, 0},
        {"-12", -12, 0},       {"5 ", 0, 2},          {"", 0, 1},
        {"abc", 0, 1},         {"$1f", 31, 0},        {"$FFFFFFFF", -1, 0},
        {"$100000000", 0, 10}, {"2147483647", 2147483647, 0}, {"2147483648", 0, 10},
        {"-2147483648", INT32_MIN, 0}, {"-", 0, 2}, {"$", 0, 2},
        {"12a", 0, 3},         {"0", 0, 0},           {"45 min", 0, 3},
        {"1.5", 0, 2},
    };
    for (const NumberCase& c : cases) {
        // Starts at a value no row expects, so a call that never sets the position fails even on
        // good numbers.
        int position = -1;
        EXPECT_EQ(numberFromText(c.text, position), c.value) << '"' << c.text << '"';
        EXPECT_EQ(position, c.errorPosition) << '"' << c.text << '"';
    }
}

TEST(TextUtil, UpperCaseAndNumberText) {
    // The byte above ASCII must come through unchanged.
    EXPECT_EQ(upperCase("Jane-doe 2 \xe9"), "JANE-DOE 2 \xe9");
    EXPECT_EQ(numberText(-5), "-5");
    EXPECT_EQ(numberText(0), "0");
}

// The files' and the sysop's whole numbers: blanks around, a sign, digits;
// hexadecimal, a fraction or a word after it is no whole number, and a
// value past 32 bits is told apart.
TEST(TextUtil, WholeNumbersAreDecimalDigitsWithinThirtyTwoBits) {
    struct WholeCase {
        const char* text;
        WholeNumberFault fault;
        int32_t value;
    };
    const WholeCase cases[] = {
        {"42", WholeNumberFault::none, 42},
        {"  -7  ", WholeNumberFault::none, -7},
        {"+0000000000012", WholeNumberFault::none, 12},
        {"2147483647", WholeNumberFault::none, 2147483647},
        {"-2147483648", WholeNumberFault::none, INT32_MIN},
        {"2147483648", WholeNumberFault::outOfRange, 0},
        {"-99999999999999999999", WholeNumberFault::outOfRange, 0},
        {"", WholeNumberFault::notWhole, 0},
        {"   ", WholeNumberFault::notWhole, 0},
        {"-", WholeNumberFault::notWhole, 0},
        {"$1F", WholeNumberFault::notWhole, 0},
        {"12a", WholeNumberFault::notWhole, 0},
        {"1 2", WholeNumberFault::notWhole, 0},
        {"1.5", WholeNumberFault::notWhole, 0},
    };
    for (const WholeCase& c : cases) {
        // Rows with a fault expect 0, which holds whether the call clears the value or leaves it
        // alone.
        int32_t value = 0;
        EXPECT_EQ(wholeNumberFromText(c.text, value), c.fault) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}
