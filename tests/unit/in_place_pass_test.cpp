#include "platform/win32/in_place_pass.h"
#include "tests/support/repeated.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const in_place_translation a_to_underscore = {true, 'a', '_'};

/* The file's bytes from where the input starts, in blocks of `block` as the
 * copy reads them: the number of the first block (from 1) whose write would
 * overtake the input, or 0 when every write fits. */
int refused_at(std::string file, size_t block, const in_place_translation &translation,
               uint64_t input_at = 0, uint64_t output_at = 0)
{
    in_place_pass pass;
    in_place_pass_start(&pass, input_at, output_at);
    int number = 0;
    for (size_t at = 0; at < file.size(); at += block) {
        ++number;
        size_t got = file.size() - at < block ? file.size() - at : block;
        if (!in_place_pass_block(&pass, reinterpret_cast<uint8_t *>(&file[at]), got, &translation))
            return number;
    }
    return 0;
}

TEST(in_place_pass, refuses_at_the_first_write_that_would_overtake_the_input)
{
    const struct {
        const char *name;
        std::string file;
        in_place_translation translation;
        int refused_at;
    } cases[] = {
        {"CR LF lines keep their length", repeated("ab\r\n", 6), a_to_underscore, 0},
        {"bare LFs grow at once", repeated("ab\n", 6), a_to_underscore, 1},
        {"CR LF lines, then bare LFs", repeated("ab\r\n", 4) + repeated("ab\n", 3),
         a_to_underscore, 3},
        {"bare LFs, then CR LF lines", repeated("ab\n", 3) + repeated("ab\r\n", 4),
         a_to_underscore, 1},
        {"c1 a newline removes it", repeated("ab\n", 6), {true, '\n', 'x'}, 0},
        {"c2 a newline makes one", repeated("ab\r\n", 4), {true, 'a', '\n'}, 1},
        {"no translation: an LF stays an LF", repeated("ab\n", 6), {false, '\n', 'x'}, 1},
        /* Two CRs dropped in block 1, two LFs grown in block 2: the output
         * ends where the input ends. One LF more, in block 3, overtakes. */
        {"dropped CRs make room", repeated("a\r\r\n", 2) + repeated("abc\n", 2),
         a_to_underscore, 0},
        {"one LF past the room", repeated("a\r\r\n", 2) + repeated("abc\n", 2) + "x\n",
         a_to_underscore, 3},
        {"a block of CRs is read, not written", std::string(8, '\r') + std::string(8, '\n'),
         a_to_underscore, 0},
        {"a block of CRs, then one LF too many", std::string(8, '\r') + std::string(9, '\n'),
         a_to_underscore, 3},
        {"nothing after a Ctrl-Z is read", "ab\r\n\x1a" + std::string(20, '\n'), a_to_underscore, 0},
        {"nor after a Ctrl-Z in a later block", "ab\r\n" + std::string(6, '\r') + "\x1a\n" +
         std::string(20, '\n'), a_to_underscore, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refused_at(c.file, 8, c.translation), c.refused_at) << c.name;
}

TEST(in_place_pass, output_behind_the_input_has_that_much_room)
{
    const std::string file = repeated("ab\n", 2);
    EXPECT_EQ(refused_at(file, 3, a_to_underscore, 2, 0), 0);
    EXPECT_EQ(refused_at(file, 3, a_to_underscore, 1, 0), 2);
    EXPECT_EQ(refused_at(file, 3, a_to_underscore, 7, 5), 0);
}

TEST(in_place_pass, a_write_that_ends_where_the_input_stands_does_not_overtake)
{
    EXPECT_FALSE(in_place_write_overtakes(10, 6, 16));
    EXPECT_TRUE(in_place_write_overtakes(10, 7, 16));
    EXPECT_FALSE(in_place_write_overtakes(0, 0, 0));
}

/* A file for in_place_play_through: its bytes, read `request` at a time,
 * and the read (from 1) that fails with error 33 (a byte range locked by
 * another process) instead, 0 for none. */
struct failing_file {
    std::string bytes;
    int failing_read;
    size_t at = 0;
    int reads = 0;
};

bool read_failing_file(void *opaque, uint8_t *into, size_t request, size_t *got, uint32_t *error)
{
    failing_file *file = static_cast<failing_file *>(opaque);
    if (++file->reads == file->failing_read) {
        *error = 33;
        return false;
    }
    size_t left = file->bytes.size() - file->at;
    *got = left < request ? left : request;
    file->bytes.copy(reinterpret_cast<char *>(into), *got, file->at);
    file->at += *got;
    return true;
}

/* A read of the pass that fails is no answer: the copy writes nothing, with
 * the system's error, and nothing more is read. Where the pass has its
 * answer before the failing read, the failure is never met. */
TEST(in_place_pass, a_read_that_fails_tells_nothing)
{
    const std::string fits = repeated("ab\r\n", 6), overtakes = repeated("ab\n", 6);
    const struct {
        const char *name;
        std::string file;
        int failing_read;
        in_place_outcome outcome;
        int reads;
    } cases[] = {
        {"no failure", fits, 0, IN_PLACE_FITS, 4},
        {"the first read", fits, 1, IN_PLACE_UNREADABLE, 1},
        {"a read after two blocks that fit", fits, 3, IN_PLACE_UNREADABLE, 3},
        {"the read of the end", fits, 4, IN_PLACE_UNREADABLE, 4},
        {"a read after a block that overtakes", overtakes, 2, IN_PLACE_OVERTAKES, 1},
        {"a read after a Ctrl-Z", "ab\r\n\x1a" + fits, 2, IN_PLACE_FITS, 1},
    };
    for (const auto &c : cases) {
        failing_file file = {c.file, c.failing_read};
        uint8_t scratch[8];
        uint32_t error = 0;
        EXPECT_EQ(in_place_play_through(0, 0, &a_to_underscore, read_failing_file, &file, scratch,
                                        sizeof scratch, &error),
                  c.outcome)
            << c.name;
        EXPECT_EQ(error, c.outcome == IN_PLACE_UNREADABLE ? 33u : 0u) << c.name;
        EXPECT_EQ(file.reads, c.reads) << c.name;
    }
}

} // namespace
