/* The copy loop's kernel against the byte-at-a-time rule. Built twice: against
 * the portable kernel and against the POSIX one with its vector builds (run
 * once for each build: tests/CMakeLists.txt). The offsets and lengths cross
 * every edge a 16-, 32- or 64-byte vector loop has: its start off alignment,
 * whole vectors, and the tail after them. */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(translate_block, every_match_at_every_offset_and_length)
{
    std::vector<uint8_t> pattern(400);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const uint8_t replacements[] = {0, 0x5A, 255};
    for (int match = 0; match < 256; ++match) {
        for (uint8_t replacement : replacements) {
            for (size_t offset = 0; offset < 33; ++offset) {
                for (size_t length = 0; length + offset < pattern.size(); length += 1 + length / 16) {
                    std::vector<uint8_t> got = pattern;
                    platform_translate_block(got.data() + offset, length,
                                             static_cast<uint8_t>(match), replacement);
                    std::vector<uint8_t> wanted = pattern;
                    for (size_t i = offset; i < offset + length; ++i)
                        if (wanted[i] == match)
                            wanted[i] = replacement;
                    ASSERT_EQ(got, wanted) << "match " << match << ", replacement "
                                           << int{replacement} << ", offset " << offset
                                           << ", length " << length;
                }
            }
        }
    }
}

/* Every offset in a 64-byte vector and every length up to four of them, with
 * the block between bytes that match too: a vector or a masked tail that
 * reaches past the block changes one of them. */
TEST(translate_block, every_edge_of_a_64_byte_vector)
{
    const uint8_t match = 'a', replacement = 'b';
    std::vector<uint8_t> pattern(64 + 256 + 64);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = i % 3 == 0 ? match : static_cast<uint8_t>('c' + i % 5);
    for (size_t offset = 0; offset <= 64; ++offset) {
        for (size_t length = 0; offset + length <= 64 + 256; ++length) {
            std::vector<uint8_t> got = pattern;
            platform_translate_block(got.data() + offset, length, match, replacement);
            std::vector<uint8_t> wanted = pattern;
            for (size_t i = offset; i < offset + length; ++i)
                if (wanted[i] == match)
                    wanted[i] = replacement;
            ASSERT_EQ(got, wanted) << "offset " << offset << ", length " << length;
        }
    }
}

} // namespace
