/* The few string helpers the core needs; it links no C library. Header
 * only, on freestanding headers alone: the platforms may use them too (the
 * Windows reason text writes its error numbers with text_put_decimal). */
#ifndef ZOLB_CATALOG_TEXT_H
#define ZOLB_CATALOG_TEXT_H

#include <stddef.h>
#include <stdint.h>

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

/* Writes the decimal digits of `value` (1 to 10) and returns the position
 * after them; no NUL. 32-bit division only, which DOS has. */
inline char *text_put_decimal(char *to, uint32_t value)
{
    char digits[10];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *to++ = digits[--n];
    return to;
}

/* The same with a '-' first for a negative value (at most 11 characters).
 * The magnitude is taken as unsigned, so the most negative value is exact. */
inline char *text_put_signed_decimal(char *to, int32_t value)
{
    if (value < 0)
        *to++ = '-';
    return text_put_decimal(to, value < 0 ? 0u - static_cast<uint32_t>(value)
                                          : static_cast<uint32_t>(value));
}

#endif
