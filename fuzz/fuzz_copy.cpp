/* The copy loop against a plain reference loop, on any bytes, any pair and
 * any block and read sizes.
 *
 * Input: bytes 0-1 the match and 2-3 the replacement (each a 16-bit value,
 * low byte first: values outside 0 to 255 and negative ones included), bytes
 * 4-5 the block's capacity (1 + value mod 70000, so that blocks on both sides
 * of 64 KiB occur), byte 6 the most a read of standard input gives (0: no
 * limit); the rest is standard input.
 * Properties: the copy ends done; its output is the reference's, byte for
 * byte (every byte equal to a match of 0 to 255 becomes the replacement's low
 * 8 bits, all others stay; a match outside that range changes nothing); no
 * byte outside the block is touched (ASan); and the input took at least as
 * many reads as blocks of the capacity (and of the read limit) hold it, and
 * one more for the end. */
#include "filter/copy.h"
#include "fuzz/fuzz_support.h"
#include "platform/test/test_platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string reference_copy(const std::string &input, int16_t match, int16_t replacement)
{
    std::string out = input;
    if (match < 0 || match > 255)
        return out;
    for (char &c : out)
        if (static_cast<uint8_t>(c) == match)
            c = static_cast<char>(replacement & 0xFF);
    return out;
}

int16_t value_at(const uint8_t *data)
{
    return static_cast<int16_t>(static_cast<uint16_t>(data[0] | data[1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    test_platform_reset(); /* nothing carries over from the input before */
    if (size < 7)
        return 0;
    int16_t match = value_at(data);
    int16_t replacement = value_at(data + 2);
    size_t capacity = 1 + static_cast<size_t>(data[4] | data[5] << 8) % 70000;
    size_t chunk = data[6];
    const std::string input(reinterpret_cast<const char *>(data) + 7, size - 7);
    test_set_stdin(input, chunk);

    // The block exactly as large as its capacity: ASan sees any byte past it.
    std::vector<uint8_t> block(capacity);
    const char *reason = nullptr;
    copy_outcome outcome = copy_stream_with(block.data(), capacity, match, replacement, &reason);
    FUZZ_REQUIRE(outcome == COPY_DONE);
    FUZZ_REQUIRE(test_stdout() == reference_copy(input, match, replacement));
    size_t most = chunk != 0 && chunk < capacity ? chunk : capacity;
    FUZZ_REQUIRE(test_stdin_reads() >= (input.size() + most - 1) / most + 1);
    return 0;
}
