/* A catalog file of the DOS family: the bounded reader
 * (platform/portable/bounded_file.h) with each block in the DOS text mode, to
 * its first Ctrl-Z; the DOS and Windows builds differ only in how a block is
 * read. */
#ifndef ZOLB_PLATFORM_DOS_TEXT_FILE_H
#define ZOLB_PLATFORM_DOS_TEXT_FILE_H

#include "platform/dos_family/dos_text.h"
#include "platform/portable/bounded_file.h"

struct dos_text_file : bounded_file {
    dos_text_reader text;
};

inline void dos_text_file_start(dos_text_file &file, uint64_t size_at_open)
{
    bounded_file_start(file, size_at_open);
    file.text.ended = false;
}

inline size_t bounded_file_decode(dos_text_file &file, uint8_t *bytes, size_t size)
{
    return dos_text_decode(&file.text, bytes, size);
}

inline bool bounded_file_ended(const dos_text_file &file) { return file.text.ended; }

#endif
