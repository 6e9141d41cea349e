/* The Windows platform's guard for a file that is written in place. */
#ifndef ZOLB_PLATFORM_WIN32_SAME_FILE_H
#define ZOLB_PLATFORM_WIN32_SAME_FILE_H

#include "platform/win32/in_place_pass.h"

#include <stddef.h>
#include <stdint.h>

/* Whether writing `size` more bytes to standard output would reach bytes of
 * standard input not yet read: the two are one file, and the text mode has
 * made the output longer than what was read. */
bool win32_write_would_overrun_input(size_t size);

/* Whether standard output writes over standard input's file, at or behind its
 * position (a translation in place): once the input has ended, the file is to
 * end where the output ends. Answers from what platform_input_is_output
 * found; false when it was not asked. */
bool win32_output_overwrites_input(void);

/* For a translation in place (win32_output_overwrites_input), before its
 * first write: whether no write of the whole copy would reach input not yet
 * read. The file is read from where the copy began, `request` bytes at a
 * time as the copy's reads take it, into `scratch`, and translated as
 * `translation` says (in_place_pass.h); the input is then put back where it
 * stands. True when there is nothing to check. False with *reason when a
 * write would, or when the file cannot be read to tell: the copy then writes
 * nothing. The guard of win32_write_would_overrun_input stays for a file that
 * changes after this pass. */
bool win32_in_place_fits(const in_place_translation &translation, size_t request,
                         uint8_t *scratch, const char **reason);

#endif
