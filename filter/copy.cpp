#include "filter/copy.h"

#include "platform/platform.h"

static copy_outcome write_failure(int result)
{
    return result == PLATFORM_IO_PEER_GONE ? COPY_READER_GONE : COPY_WRITE_FAILED;
}

copy_outcome copy_stream_with(uint8_t *block, size_t capacity, int16_t match,
                              int16_t replacement, const char **reason)
{
    *reason = nullptr;
    bool translating = match >= 0 && match <= 255;
    platform_copy_translation(translating, static_cast<uint8_t>(match & 0xFF),
                              static_cast<uint8_t>(replacement & 0xFF));
    ptrdiff_t got;
    while ((got = platform_stdin_read(block, capacity, reason)) > 0) {
        if (translating) {
            platform_translate_block(block, static_cast<size_t>(got),
                                     static_cast<uint8_t>(match),
                                     static_cast<uint8_t>(replacement & 0xFF));
        }
        int written = platform_stdout_write(block, static_cast<size_t>(got), reason);
        if (written != PLATFORM_IO_OK)
            return write_failure(written);
    }
    /* Standard output's last step, on the program's only path that writes
     * it: what the platform still holds is written out, after a read error
     * too, so that what was read before it is not lost. */
    const char *flush_reason = nullptr;
    int flushed = platform_stdout_flush(&flush_reason);
    if (got < 0)
        return COPY_READ_FAILED;
    *reason = flush_reason;
    return flushed == PLATFORM_IO_OK ? COPY_DONE : write_failure(flushed);
}

copy_outcome copy_stream(int16_t match, int16_t replacement, const char **reason)
{
    size_t capacity = 0;
    uint8_t *buffer = platform_copy_buffer(&capacity);
    return copy_stream_with(buffer, capacity, match, replacement, reason);
}
