/* The DOS text-mode conversion on any bytes, through any buffer sizes.
 *
 * Input: byte 0 sets the sizes (the block a read decodes at once: 1 + byte 0;
 * the room an encode writes into: 2 + byte 0 mod 63); the rest is the data.
 * Properties: decoding block after block until a Ctrl-Z keeps every byte but
 * CR, up to the first Ctrl-Z, and reports the end exactly when there is one;
 * encoding call after call writes each LF as CR LF and every other byte as it
 * is, fills no more than the room, makes progress with room for two bytes,
 * and never leaves an LF's CR at the end of one call without its LF; one byte
 * of room takes anything but an LF; and decoding what encoding wrote gives
 * back what decoding the data gives. */
#include "platform/dos_family/dos_text.h"
#include "fuzz/fuzz_support.h"
#include "platform/test/test_platform.h"

#include <cstdint>
#include <string>

namespace {

std::string decoded_by_blocks(std::string data, size_t block, bool *ended)
{
    dos_text_reader reader{false};
    std::string out;
    for (size_t at = 0; at < data.size() && !reader.ended; at += block) {
        size_t n = data.size() - at < block ? data.size() - at : block;
        std::string chunk = data.substr(at, n);
        size_t kept = dos_text_decode(&reader, reinterpret_cast<uint8_t *>(&chunk[0]), n);
        FUZZ_REQUIRE(kept <= n);
        out += chunk.substr(0, kept);
    }
    *ended = reader.ended;
    return out;
}

std::string encoded_by_calls(const std::string &data, size_t room)
{
    std::string out;
    std::string buffer(room, '\0');
    for (size_t taken = 0; taken < data.size();) {
        size_t consumed = 0;
        size_t written = dos_text_encode(reinterpret_cast<const uint8_t *>(data.data()) + taken,
                                         data.size() - taken, &consumed,
                                         reinterpret_cast<uint8_t *>(&buffer[0]), room);
        FUZZ_REQUIRE(written <= room && consumed > 0 && consumed <= data.size() - taken);
        std::string piece = buffer.substr(0, written);
        FUZZ_REQUIRE(piece.empty() || !(piece.back() == '\r' && data[taken + consumed - 1] == '\n'));
        out += piece;
        taken += consumed;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    test_platform_reset(); /* nothing carries over from the input before */
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    size_t block = 1 + data[0];
    size_t room = 2 + data[0] % 63;

    std::string kept;
    size_t ctrl_z = bytes.find('\x1a');
    for (char c : bytes.substr(0, ctrl_z))
        if (c != '\r')
            kept += c;
    bool ended = false;
    FUZZ_REQUIRE(decoded_by_blocks(bytes, block, &ended) == kept);
    FUZZ_REQUIRE(ended == (ctrl_z != std::string::npos));

    std::string crlf;
    for (char c : bytes)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string encoded = encoded_by_calls(bytes, room);
    FUZZ_REQUIRE(encoded == crlf);
    FUZZ_REQUIRE(decoded_by_blocks(encoded, block, &ended) == kept);

    if (!bytes.empty()) {
        uint8_t one = 0;
        size_t consumed = 9;
        size_t written = dos_text_encode(reinterpret_cast<const uint8_t *>(bytes.data()),
                                         bytes.size(), &consumed, &one, 1);
        bool lf = bytes[0] == '\n';
        FUZZ_REQUIRE(written == (lf ? 0u : 1u) && consumed == written);
        FUZZ_REQUIRE(lf || one == static_cast<uint8_t>(bytes[0]));
    }
    return 0;
}
