#include "platform/dos_family/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string &line)
{
    std::vector<char> text(line.size() + 1, '\x7f');
    std::vector<char *> argv(line.size() + 1);
    size_t count = cmdline_split(line.data(), line.size(), text.data(), argv.data(), argv.size());
    EXPECT_LE(count, argv.size());
    return std::vector<std::string>(argv.begin(), argv.begin() + static_cast<long>(count));
}

using args = std::vector<std::string>;

TEST(cmdline_split, start_up_rules)
{
    const struct {
        std::string line;
        args expected;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {" a b ", {"a", "b"}},
        {"a \t\t b", {"a", "b"}},
        {"\\t _", {"\\t", "_"}},
        // Quotes keep blanks and tabs; an empty pair gives no argument.
        {"\"a b\" c", {"a b", "c"}},
        {"\"a\tb\"", {"a\tb"}},
        {"\"\" x \"\"", {"x"}},
        {"\"\"", {}},
        // A quote ends the argument in progress and opens a new one.
        {"ab\"cd ef\"gh", {"ab", "cd ef", "gh"}},
        {"a\"\"b", {"a", "b"}},
        // An unclosed quote runs to the end of the line.
        {"\"a b ", {"a b "}},
        // A backslash before a quote is a literal quote; others are ordinary.
        {"\\\" x", {"\"", "x"}},
        {"x \\\"", {"x", "\""}},
        {"\"a\\\"b\"", {"a\"b"}},
        {"a\\\\b \\", {"a\\\\b", "\\"}},
        // Only the backslash right before the quote counts: no pairs as elsewhere.
        {"\\\\\" x\"", {"\\\"", "x"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(split(c.line), c.expected) << "line [" << c.line << "]";
}

TEST(cmdline_split, counts_arguments_past_the_capacity)
{
    std::string line = "a b c d";
    std::vector<char> text(line.size() + 1);
    char beyond[] = "untouched";
    char *argv[3] = {nullptr, nullptr, beyond};
    EXPECT_EQ(cmdline_split(line.data(), line.size(), text.data(), argv, 2), 4u);
    EXPECT_STREQ(argv[0], "a");
    EXPECT_STREQ(argv[1], "b");
    // Nothing is written past the capacity: the Windows start-up counts first
    // with no array at all (capacity 0).
    EXPECT_EQ(argv[2], beyond);
}

TEST(cmdline_split, text_needs_no_more_than_one_byte_beyond_the_line)
{
    // The worst cases: arguments ended by a quote, and a last argument.
    for (std::string line : {"a\"b", "a\"b\"c\"d", "x", "a\"\"b\"\"c", "\"a\"b"}) {
        std::vector<char> text(line.size() + 1);
        std::vector<char *> argv(line.size());
        size_t count = cmdline_split(line.data(), line.size(), text.data(), argv.data(), argv.size());
        size_t used = 0;
        for (size_t i = 0; i < count; ++i)
            used = static_cast<size_t>(argv[i] - text.data()) + std::string(argv[i]).size() + 1;
        EXPECT_LE(used, text.size()) << line;
    }
}

} // namespace
