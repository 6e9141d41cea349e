#ifndef ZOLB_FILTER_COPY_H
#define ZOLB_FILTER_COPY_H

#include <stddef.h>
#include <stdint.h>

enum copy_outcome {
    COPY_DONE,
    COPY_READ_FAILED,
    COPY_WRITE_FAILED,
    COPY_READER_GONE /* the reader of standard output has gone */
};

/* Copies standard input to standard output to the end of the data, writing the
 * low 8 bits of `replacement` for every byte equal to `match` (a match outside
 * 0 to 255 equals no byte), and flushes standard output, after a read error
 * too. Each block read is written before the next is read. On failure *reason
 * holds the system's text or none. */
copy_outcome copy_stream(int16_t match, int16_t replacement, const char **reason);

/* The same with the block given, so tests can try any block size. */
copy_outcome copy_stream_with(uint8_t *block, size_t capacity, int16_t match,
                              int16_t replacement, const char **reason);

#endif
