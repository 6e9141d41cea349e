/* Splitting a raw command line into arguments, as DOS and the Windows console
 * builds do it (POSIX needs none: the shell has split it).
 *
 * Blanks and tabs separate arguments; runs of them give no empty argument.
 * A double quote ends the argument in progress and opens a quoted argument that
 * keeps blanks and tabs up to the closing quote (or the end of the line); an
 * empty pair of quotes gives no argument at all. A backslash directly before a
 * double quote gives a literal quote; every other backslash is ordinary.
 */
#ifndef ZOLB_PLATFORM_CMDLINE_H
#define ZOLB_PLATFORM_CMDLINE_H

#include <stddef.h>

/* Splits `length` bytes of `line` (no NUL needed; a NUL byte counts as an
 * ordinary character). The arguments are written, each ended by a NUL, into
 * `text`, which must hold `length + 1` bytes. The first `argv_capacity` of them
 * are pointed to from `argv`. Returns the count of arguments found, which may
 * exceed `argv_capacity`; the rest are then not pointed to. */
size_t cmdline_split(const char *line, size_t length, char *text, char **argv,
                     size_t argv_capacity);

#endif
