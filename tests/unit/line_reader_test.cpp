#include "catalog/line_reader.h"
#include "platform/platform.h"
#include "platform/test/test_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class line_reader : public ::testing::Test {
protected:
    void SetUp() override { test_platform_reset(); }
    void TearDown() override { test_platform_reset(); }

    /* Every line read_line gives for `input`, NULs within a line kept. */
    std::vector<std::string> lines_of(const std::string &input, int continuation,
                                      long fail_after = -1)
    {
        test_add_file("f", input, fail_after);
        platform_file *file = platform_file_open("f");
        std::vector<std::string> lines;
        size_t length = 0;
        for (char *line; (line = read_line(file, continuation, &length)) != nullptr;) {
            EXPECT_EQ(line[length], '\0');
            lines.emplace_back(line, length);
            platform_release(line);
        }
        platform_file_close(file);
        EXPECT_EQ(test_live_blocks(), 0u) << "every line was released";
        return lines;
    }
};

using lines = std::vector<std::string>;

TEST_F(line_reader, splits_at_newlines)
{
    const struct {
        std::string input;
        int continuation;
        lines expected;
    } cases[] = {
        {"", 0, {}},
        {"a\n\nb\n", 0, {"a", "", "b"}},
        {"\n", 0, {""}},
        // A last line without a newline still counts.
        {"a\nb", 0, {"a", "b"}},
        {"a\n", 0, {"a"}},
        // With continuation 0 a NUL before the newline joins the lines.
        {std::string("ab\0\ncd\n", 7), 0, {"abcd"}},
        {std::string("a\0b\n", 4), 0, {std::string("a\0b", 3)}},
        {std::string("\0\n", 2), 0, {}},
        {"ab\\\ncd\n", '\\', {"abcd"}},
        {"a\\\\\nb\n", '\\', {"a\\b"}},
        // An empty physical line does not join, even right after a join.
        {"a\\\\\n\nb\n", '\\', {"a\\", "b"}},
        {"x\\\n", '\\', {"x"}},
        // A joined line left empty at the end of the file is no line.
        {"\\\n", '\\', {}},
        {"a\\\n", 'b', {"a\\"}},
        // A byte above 127 as the continuation character.
        {"a\xe9\nb\n", 0xe9, {"ab"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lines_of(c.input, c.continuation), c.expected) << "input '" << c.input << "'";
}

TEST_F(line_reader, lines_of_every_length_come_back_whole)
{
    // Every length up to a few hundred bytes meets each size the buffer
    // grows through on the way; each byte tells where it belongs.
    for (size_t length = 0; length <= 300; ++length) {
        std::string line;
        for (size_t i = 0; i < length; ++i)
            line += static_cast<char>('a' + i % 26);
        EXPECT_EQ(lines_of(line + "\nnext\n", 0), lines({line, "next"})) << length << " bytes";
    }
    std::string long_line(100000, 'q');
    EXPECT_EQ(lines_of(long_line + "\n" + long_line, 0), lines({long_line, long_line}));
}

TEST_F(line_reader, read_error_drops_the_partial_line)
{
    EXPECT_EQ(lines_of("one\ntwo\nthree", 0, 6), lines({"one"}));
    EXPECT_EQ(lines_of("one\n", 0, 4), lines({"one"}));
}

TEST_F(line_reader, a_line_beyond_the_capacity_limit_is_dropped)
{
    // The buffer grows to the limit and no further: a line that fits with its
    // NUL comes back whole, a longer one gives none, as a read error does.
    const struct {
        size_t length, limit;
        bool whole;
    } cases[] = {{9, 10, true}, {10, 10, false}, {14, 15, true}, {15, 15, false},
                 {19, 20, true}, {20, 20, false}, {38, 39, true}, {39, 39, false},
                 {0, 9, false}, {1000, 100000, true}};
    for (const auto &c : cases) {
        test_platform_reset();
        const std::string line(c.length, 'x');
        test_add_file("f", line + "\nnext\n");
        platform_file *file = platform_file_open("f");
        char *got = read_line(file, 0, nullptr, c.limit);
        if (c.whole) {
            ASSERT_NE(got, nullptr) << c.length << " bytes, limit " << c.limit;
            EXPECT_EQ(std::string(got), line);
        } else {
            EXPECT_EQ(got, nullptr) << c.length << " bytes, limit " << c.limit;
        }
        platform_release(got);
        platform_file_close(file);
        EXPECT_EQ(test_live_blocks(), 0u);
    }
}

TEST_F(line_reader, out_of_memory_gives_none)
{
    // Whichever heap call of the read fails, the first buffer or any growth
    // of it, the read gives none and keeps nothing.
    const std::string line(1000, 'm');
    test_add_file("f", line + "\nnext\n");
    platform_file *file = platform_file_open("f");
    char *whole = read_line(file, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole), line);
    platform_release(whole);
    platform_file_close(file);
    const long calls = test_heap_calls();
    ASSERT_GT(calls, 0);
    for (long failing = 1; failing <= calls; ++failing) {
        test_platform_reset();
        test_add_file("f", line + "\nnext\n");
        file = platform_file_open("f");
        test_fail_heap_call(failing);
        EXPECT_EQ(read_line(file, 0), nullptr) << "heap call " << failing << " of " << calls;
        EXPECT_EQ(test_live_blocks(), 0u) << "heap call " << failing << " of " << calls;
        platform_file_close(file);
    }
}

} // namespace
