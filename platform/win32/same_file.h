/* The Windows platform's guard for a file that is written in place. */
#ifndef ZOLB_PLATFORM_WIN32_SAME_FILE_H
#define ZOLB_PLATFORM_WIN32_SAME_FILE_H

#include <stddef.h>

/* Whether writing `size` more bytes to standard output would reach bytes of
 * standard input not yet read: the two are one file, and the text mode has
 * made the output longer than what was read. */
bool win32_write_would_overrun_input(size_t size);

/* Whether standard output writes over standard input's file, at or behind its
 * position (a translation in place): once the input has ended, the file is to
 * end where the output ends. Answers from what platform_input_is_output
 * found; false when it was not asked. */
bool win32_output_overwrites_input(void);

#endif
