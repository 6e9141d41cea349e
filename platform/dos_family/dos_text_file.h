/* A catalog file read byte by byte in the DOS text mode through a buffer of
 * the platform's, no further than its size at open (a file appended to while
 * it loads ends there); the DOS and Windows builds differ only in how a
 * block is read. */
#ifndef ZOLB_PLATFORM_DOS_TEXT_FILE_H
#define ZOLB_PLATFORM_DOS_TEXT_FILE_H

#include "platform/dos_family/dos_text.h"
#include "platform/platform.h"

struct dos_text_file {
    size_t next;   /* the next byte of the buffer to hand out */
    size_t filled; /* the bytes of the buffer that hold data */
    bool failed;   /* a read failed: every later byte is an error too */
    uint64_t left; /* bytes up to the size at open, not yet read */
    dos_text_reader text;
};

inline void dos_text_file_start(dos_text_file &file, uint64_t size_at_open)
{
    file.left = size_at_open;
    file.next = 0;
    file.filled = 0;
    file.failed = false;
    file.text.ended = false;
}

/* The next byte, PLATFORM_FILE_END or PLATFORM_FILE_ERROR. `read_block(buffer,
 * capacity)` reads the next block and returns its size, 0 at the end, or a
 * negative value on an error. */
template <typename ReadBlock>
int dos_text_file_getc(dos_text_file &file, uint8_t *buffer, size_t capacity, ReadBlock read_block)
{
    while (file.next == file.filled) {
        if (file.failed)
            return PLATFORM_FILE_ERROR;
        if (file.text.ended || file.left == 0)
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
        file.filled = dos_text_decode(&file.text, buffer, static_cast<size_t>(got));
    }
    return buffer[file.next++];
}

#endif
