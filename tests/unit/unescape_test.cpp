#include "catalog/catalog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct escape_case {
    std::string text;
    std::string decoded;
};

const escape_case escape_cases[] = {
    {"plain text", "plain text"},
    {"a\\\\b", "a\\b"},
    {"\\b\\f\\n\\r\\t\\v", "\b\f\n\r\t\v"},
    // A lone trailing backslash is dropped; any other letter stands for itself.
    {"end\\", "end"},
    {"\\q\\X41", "qX41"},
    {"\\qrs", "qrs"},
    // Hexadecimal: two characters, or three when the first is '0' and the third a digit.
    {"\\x41", "A"},
    {"\\x041", "A"},
    {"\\x0414", "A4"},
    {"\\x411", "A1"},
    {"\\x-1", "\xff"},
    {"\\x+1z", "\x01z"},
    {"\\x 9", "\x09"},
    {"\\xZZ", "xZZ"},
    {"\\x4", "x4"},
    {"\\x", "x"},
    {"\\x4g", "x4g"},
    {"\\x0x4", "\x04"},
    {"\\xfF", "\xff"},
    {"\\xa1", "\xa1"},
    {"\\xA1", "\xa1"},
    {"\\x0X4", "\x04"},
    // The third character is taken when it is a hexadecimal digit, '0' included.
    {"\\x040", "@"},
    // strtol's reading: white space before the digits, and a '0' last in the group is a digit.
    {"a\\x 0xb", "a"},
    // A bare "0x" is the number 0: a NUL that ends the text.
    {"\\x0xy", ""},
    {"ab\\x0x", "ab"},
    // Octal: exactly three digits 0 to 7.
    {"\\101", "A"},
    {"\\012", "\n"},
    {"\\777", "\xff"},
    {"\\1234", "S4"},
    {"\\9ab", "9ab"},
    {"\\08x", "08x"},
    // Any one of the three not an octal digit: none is decoded.
    {"\\811", "811"},
    {"\\181", "181"},
    {"\\118", "118"},
    {"\\12", "12"},
    {"\\1", "1"},
    {"\\000rest", ""},
    {"x\\0", "x0"},
    // Escapes in a row and at the edges.
    {"\\t\\x41\\101\\\\", "\tAA\\"},
};

TEST(catalog_unescape, escape_table)
{
    for (const escape_case &c : escape_cases) {
        std::string buffer = c.text;
        char *result = catalog_unescape(&buffer[0]);
        EXPECT_EQ(result, &buffer[0]) << "decodes in place";
        EXPECT_EQ(std::string(result), c.decoded) << "text '" << c.text << "'";
    }
}

TEST(catalog_unescape, none_gives_none)
{
    EXPECT_EQ(catalog_unescape(nullptr), nullptr);
}

} // namespace
