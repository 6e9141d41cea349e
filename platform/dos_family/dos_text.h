/* The DOS text-mode conventions, applied by the DOS and Windows builds on binary
 * handles: reading drops every CR and ends the data at the first Ctrl-Z;
 * writing turns each LF into CR LF. */
#ifndef ZOLB_PLATFORM_DOS_TEXT_H
#define ZOLB_PLATFORM_DOS_TEXT_H

#include <stddef.h>
#include <stdint.h>

struct dos_text_reader {
    bool ended; /* a Ctrl-Z was met: nothing more is to be read */
};

/* Decodes `length` bytes just read, in place. Returns how many bytes remain.
 * Sets reader->ended at a Ctrl-Z; the bytes after it are dropped and the caller
 * reads no further. A block of nothing but CRs decodes to 0 bytes without
 * ending the data: the caller then reads again. */
size_t dos_text_decode(struct dos_text_reader *reader, uint8_t *bytes, size_t length);

/* Encodes as much of `in` as fits into `out` (LF becomes CR LF) and returns the
 * count written; *consumed is set to the count of input bytes taken. An LF is
 * never split from its CR: with one byte of room left, it waits for the next
 * call. */
size_t dos_text_encode(const uint8_t *in, size_t length, size_t *consumed, uint8_t *out,
                       size_t capacity);

#endif
