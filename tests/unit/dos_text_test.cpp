/*
 * Checks the translation between DOS text, with CR LF line ends and a Ctrl-Z end mark, and text
 * with LF alone. Decoding shortens a buffer in place and notes in the reader whether the end mark
 * was met. Encoding fills a bounded output buffer and reports how much input it took, so the
 * caller repeats it from there.
 */
#include "platform/dos_family/dos_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string decode(std::string bytes, bool *ended)
{
    dos_text_reader reader{false};
    // Writes over bytes, which is why decode takes its string by value.
    size_t kept = dos_text_decode(&reader, reinterpret_cast<uint8_t *>(&bytes[0]), bytes.size());
    *ended = reader.ended;
    return bytes.substr(0, kept);
}

TEST(dos_text, reading_drops_cr_and_ends_at_ctrl_z)
{
    const struct {
        std::string in, out;
        bool ended;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n", false},
        {"\r\r\r", "", false},
        {"ab\x1a" "cd", "ab", true},
        {"\x1a", "", true},
        {"\n\r", "\n", false},
        {std::string("\0\r\0", 3), std::string("\0\0", 2), false},
    };
    for (const auto &c : cases) {
        bool ended = false;
        EXPECT_EQ(decode(c.in, &ended), c.out);
        EXPECT_EQ(ended, c.ended);
    }
}

/* Encodes `in` through an output buffer of `capacity` bytes, call after call. */
std::string encode(const std::string &in, size_t capacity)
{
    std::string out;
    std::string buffer(capacity, '\0');
    size_t taken = 0;
    while (taken < in.size()) {
        size_t consumed = 0;
        size_t written = dos_text_encode(reinterpret_cast<const uint8_t *>(in.data()) + taken,
                                         in.size() - taken, &consumed,
                                         reinterpret_cast<uint8_t *>(&buffer[0]), capacity);
        EXPECT_TRUE(consumed > 0 || capacity < 2);
        // Nothing taken means no progress, so the loop would never end.
        if (consumed == 0)
            break;
        out.append(buffer, 0, written);
        taken += consumed;
    }
    return out;
}

TEST(dos_text, writing_turns_lf_into_cr_lf_across_any_buffer)
{
    const std::string in = "a\nb\n\n\r\nend";
    // Two bytes are the least that hold CR LF.
    for (size_t capacity : {2, 3, 4, 5, 64})
        EXPECT_EQ(encode(in, capacity), "a\r\nb\r\n\r\n\r\r\nend") << capacity;
}

TEST(dos_text, an_lf_is_never_split_from_its_cr)
{
    uint8_t out[1];
    size_t consumed = 7;
    const uint8_t lf[] = {'\n'};
    EXPECT_EQ(dos_text_encode(lf, 1, &consumed, out, 1), 0u);
    EXPECT_EQ(consumed, 0u);
}

} // namespace
