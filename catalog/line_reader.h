/* Reading one line of any length from a catalog file. */
#ifndef ZOLB_CATALOG_LINE_READER_H
#define ZOLB_CATALOG_LINE_READER_H

#include <stddef.h>
#include <stdint.h>

struct platform_file;

/* Returns the next line without its newline, NUL-terminated, in a heap buffer
 * the caller releases; or none at the end of the file. The buffer never holds
 * more than `capacity_limit` bytes, its NUL included: a longer line is dropped
 * as when the buffer cannot grow.
 *
 * A newline ends the line unless the physical line before it is not empty and
 * its last byte equals `continuation` (a byte value; 0 joins at a NUL byte, as
 * the catalog reads): that byte is removed and the next physical line appended.
 * A last line without a newline still counts when it holds characters. A read
 * error, or a buffer that cannot grow, drops the partial line and gives none,
 * so the caller stops there. When `length` is given it receives the line's
 * length, NUL bytes within it included. */
char *read_line(platform_file *stream, int continuation, size_t *length = nullptr,
                size_t capacity_limit = SIZE_MAX);

#endif
