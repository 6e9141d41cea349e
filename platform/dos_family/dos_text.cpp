/*
 * Converts text between DOS and LF form, block by block; between calls only the reader's end mark
 * is kept.
 */
#include "platform/dos_family/dos_text.h"

size_t dos_text_decode(struct dos_text_reader *reader, uint8_t *bytes, size_t length)
{
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = bytes[i];
        if (c == 26) {
            reader->ended = true;
            break;
        }
        // kept never passes i, so storing in place overwrites only bytes already examined.
        if (c != '\r')
            bytes[kept++] = c;
    }
    return kept;
}

size_t dos_text_encode(const uint8_t *in, size_t length, size_t *consumed, uint8_t *out,
                       size_t capacity)
{
    size_t written = 0;
    size_t taken = 0;
    while (taken < length) {
        uint8_t c = in[taken];
        if (c == '\n') {
            // With capacity 4, "ab\n\n" fills out with a, b, CR, LF and stops here with 3 bytes
            // consumed.
            if (capacity - written < 2)
                break;
            out[written++] = '\r';
        } else if (written == capacity) {
            break;
        }
        out[written++] = c;
        ++taken;
    }
    *consumed = taken;
    return written;
}
