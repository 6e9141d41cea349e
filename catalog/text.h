/* The few string helpers the core needs; it links no C library. */
#ifndef ZOLB_CATALOG_TEXT_H
#define ZOLB_CATALOG_TEXT_H

#include <stddef.h>

inline size_t text_length(const char *text)
{
    size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

inline bool text_equal(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

/* White space as the C library's isspace gives it in the C locale, which
 * the number readers of the arguments and of the catalog's escapes skip as
 * atol and strtol do. */
inline bool text_is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* Copies `size` bytes and returns the position after them. */
inline char *text_put(char *to, const char *from, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        to[i] = from[i];
    return to + size;
}

#endif
