/* A catalog file read byte by byte through a buffer of the platform's, no
 * further than its size at open: one appended to while it loads (a log in the
 * catalog directory) ends there, so the load is bounded in time as well as
 * in memory. The platform_file_getc of POSIX, DOS and Windows is this loop
 * (the test platform's reads its file in memory, a byte at a time); they
 * differ in how a block is read and, in the DOS family, in the text mode that
 * each block passes through. */
#ifndef ZOLB_PLATFORM_PORTABLE_BOUNDED_FILE_H
#define ZOLB_PLATFORM_PORTABLE_BOUNDED_FILE_H

#include "platform/platform.h"

struct bounded_file {
    size_t next;   /* the next byte of the buffer to hand out */
    size_t filled; /* the bytes of the buffer that hold data */
    bool failed;   /* a read failed: every later byte is an error too */
    uint64_t left; /* bytes up to the size at open, not yet read */
};

inline void bounded_file_start(bounded_file &file, uint64_t size_at_open)
{
    file.left = size_at_open;
    file.next = 0;
    file.filled = 0;
    file.failed = false;
}

/* What a block becomes once read, and whether the file has ended before its
 * size: nothing and never, but in the DOS family's text mode
 * (platform/dos_family/dos_text_file.h), whose file type gives its own. */
inline size_t bounded_file_decode(bounded_file &, uint8_t *, size_t size) { return size; }
inline bool bounded_file_ended(const bounded_file &) { return false; }

/* The next byte, PLATFORM_FILE_END or PLATFORM_FILE_ERROR, of `file`: a
 * bounded_file or a type made from one. `read_block(buffer, wanted)` reads
 * the next block and returns its size, 0 at the end, or a negative value on
 * an error. */
template <typename File, typename ReadBlock>
int bounded_file_getc(File &file, uint8_t *buffer, size_t capacity, ReadBlock read_block)
{
    while (file.next == file.filled) {
        if (file.failed)
            return PLATFORM_FILE_ERROR;
        if (bounded_file_ended(file) || file.left == 0)
            return PLATFORM_FILE_END;
        long got = read_block(buffer, file.left < capacity ? static_cast<size_t>(file.left) : capacity);
        if (got < 0) {
            file.failed = true;
            return PLATFORM_FILE_ERROR;
        }
        if (got == 0)
            return PLATFORM_FILE_END;
        file.left -= static_cast<uint64_t>(got);
        file.next = 0;
        file.filled = bounded_file_decode(file, buffer, static_cast<size_t>(got));
    }
    return buffer[file.next++];
}

#endif
