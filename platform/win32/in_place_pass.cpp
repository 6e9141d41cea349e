/*
 * Simulates the copy with two running offsets: the play-through loop feeds each block read to the
 * block step, which advances both and stops at the first write passing the input.
 */
#include "platform/win32/in_place_pass.h"

bool in_place_write_overtakes(uint64_t write_at, uint64_t length, uint64_t read_to)
{
    // Ending exactly at read_to is allowed: from 90 with read_to 100, 10 bytes fit and 11 do not.
    return write_at + length > read_to;
}

void in_place_pass_start(struct in_place_pass *pass, uint64_t input_at, uint64_t output_at)
{
    pass->read_to = input_at;
    pass->written_to = output_at;
    pass->text.ended = false;
}

bool in_place_pass_block(struct in_place_pass *pass, uint8_t *block, size_t got,
                         const struct in_place_translation *translation)
{
    /* After a Ctrl-Z the copy reads nothing more, and writes nothing. */
    if (pass->text.ended)
        return true;
    // Counts raw bytes, dropped CRs included, and precedes the check because the copy reads a
    // whole block before writing it.
    pass->read_to += got;
    size_t kept = dos_text_decode(&pass->text, block, got);
    /* Each LF of the translated block is written as CR LF. */
    uint64_t length = kept;
    for (size_t i = 0; i < kept; ++i) {
        uint8_t c = block[i];
        if (translation->translating && c == translation->match)
            c = translation->replacement;
        // Tested after the translation: a byte turned into LF adds one, an LF turned into another
        // byte adds none.
        length += c == '\n';
    }
    if (in_place_write_overtakes(pass->written_to, length, pass->read_to))
        return false;
    pass->written_to += length;
    return true;
}

enum in_place_outcome in_place_play_through(uint64_t input_at, uint64_t output_at,
                                            const struct in_place_translation *translation,
                                            in_place_read read, void *file, uint8_t *scratch,
                                            size_t request, uint32_t *error)
{
    in_place_pass pass;
    in_place_pass_start(&pass, input_at, output_at);
    while (!pass.text.ended) {
        size_t got = 0;
        if (!read(file, scratch, request, &got, error))
            return IN_PLACE_UNREADABLE;
        // Without a Ctrl-Z, only an empty read ends the loop successfully; a short one does not.
        if (got == 0)
            break;
        if (!in_place_pass_block(&pass, scratch, got, translation))
            return IN_PLACE_OVERTAKES;
    }
    return IN_PLACE_FITS;
}
