#include "platform/portable/bounded_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/* One answer of the system's read: its bytes, or END (nothing more, the
 * file cut short since it was opened), or ERROR (a failed read). */
struct read_answer {
    enum { BYTES, END, ERROR } kind;
    std::string bytes;
};

/* What the reader hands out, byte by byte, up to its first end or error (as
 * "<END>" or "<ERROR>"), over reads that answer in turn from `answers` and
 * give at most the size each asks for. A read past the answers fails and
 * says so: a reader that asks again and again (a loop) shows as "<OVERRUN>". */
std::string read_all(uint64_t size_at_open, size_t capacity, const std::vector<read_answer> &answers)
{
    bounded_file file;
    bounded_file_start(file, size_at_open);
    std::vector<uint8_t> buffer(capacity);
    size_t reads = 0;
    bool overrun = false;
    auto read_block = [&](uint8_t *into, size_t wanted) -> long {
        if (reads == answers.size()) {
            overrun = true;
            return -1;
        }
        const read_answer &a = answers[reads++];
        if (a.kind == read_answer::ERROR)
            return -1;
        if (a.kind == read_answer::END)
            return 0;
        size_t size = a.bytes.size() < wanted ? a.bytes.size() : wanted;
        a.bytes.copy(reinterpret_cast<char *>(into), size);
        return static_cast<long>(size);
    };
    std::string out;
    for (;;) {
        int c = bounded_file_getc(file, buffer.data(), capacity, read_block);
        if (overrun)
            return out + "<OVERRUN>";
        if (c == PLATFORM_FILE_END)
            return out + "<END>";
        if (c == PLATFORM_FILE_ERROR)
            return out + "<ERROR>";
        out += static_cast<char>(c);
    }
}

/* The file ends at its size at open, or earlier where the system's read says
 * so (a catalog cut short while it loads): the bytes read come out, no byte
 * that was not read (no NUL in their place), and no read after that end. */
TEST(bounded_file, ends_at_its_size_or_where_the_read_ends)
{
    const read_answer end = {read_answer::END, ""};
    const read_answer error = {read_answer::ERROR, ""};
    const struct {
        const char *name;
        uint64_t size_at_open;
        size_t capacity;
        std::vector<read_answer> answers;
        std::string out;
    } cases[] = {
        {"the size at open, its last block one byte", 5, 4,
         {{read_answer::BYTES, "ab:c"}, {read_answer::BYTES, "\n"}}, "ab:c\n<END>"},
        {"cut short at a block's end", 8, 4, {{read_answer::BYTES, "a:b\n"}, end}, "a:b\n<END>"},
        {"cut short inside a block", 8, 4, {{read_answer::BYTES, "a:"}, end}, "a:<END>"},
        {"cut short at once", 3, 4, {end}, "<END>"},
        {"a read error after a block", 8, 4, {{read_answer::BYTES, "a:b\n"}, error}, "a:b\n<ERROR>"},
        {"a read error at once", 3, 4, {error}, "<ERROR>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read_all(c.size_at_open, c.capacity, c.answers), c.out) << c.name;
}

} // namespace
