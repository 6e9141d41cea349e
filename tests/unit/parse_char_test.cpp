#include "filter/parse_char.h"

#include <gtest/gtest.h>

namespace {

struct notation_case {
    const char *text;
    int expected;
};

const notation_case notation_cases[] = {
    // A lone backslash or caret stands for itself.
    {"\\", 92},
    {"^", 94},
    // The escape letters; what follows them is ignored.
    {"\\\\", 92}, {"\\b", 8}, {"\\n", 10}, {"\\r", 13}, {"\\t", 9}, {"\\v", 11},
    {"\\tail", 9},
    // The numeric form reads a decimal number as atol does.
    {"\\65", 65}, {"\\0", 0}, {"\\-1", -1}, {"\\+7", 7}, {"\\ \t 12x", 12},
    {"\\321", 321}, {"\\300", 300},
    {"\\x41", 0}, {"\\a", 0}, {"\\f", 0}, {"\\-", 0},
    // Low 16 bits, signed, for any count of digits.
    {"\\65535", -1}, {"\\65601", 65}, {"\\32768", -32768}, {"\\-32769", 32767},
    // 10^20 is a multiple of 2^16, so 10^20 - 1 wraps to 0xFFFF.
    {"\\99999999999999999999", -1}, {"\\-99999999999999999999", 1},
    // Caret forms: lowercase letters minus 96, everything else minus 64.
    {"^a", 1}, {"^z", 26}, {"^A", 1}, {"^@", 0}, {"^[", 27}, {"^?", -1}, {"^1", -15},
    {"^Mx", 13},
    // Plain characters: the first byte only; bytes 128 to 255 stand for themselves.
    {"a", 97}, {"ab", 97}, {"", 0}, {"\xc3\xa9", 0xc3}, {"\xff", 255},
    // After a caret a high byte counts as signed, minus 64.
    {"^\xc8", 200 - 256 - 64},
    // At the edge: DEL is 127, 128 the first byte taken as signed. The code out
    // of 0 to 255 finds no byte, so "^" and byte 128 translates no '@'.
    {"^\x7f", 127 - 64}, {"^\x80", 128 - 256 - 64},
};

TEST(parse_char, notation_table)
{
    for (const notation_case &c : notation_cases) {
        EXPECT_EQ(parse_char(c.text), c.expected) << "argument '" << c.text << "'";
    }
}

} // namespace
