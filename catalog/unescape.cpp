/* The backslash escapes of catalog texts. */
#include "catalog/catalog.h"
#include "catalog/text.h"

#include <stddef.h>
#include <stdint.h>

static int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

static bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

/* Reads the whole of `group` (`size` bytes) as a base-16 number, as strtol
 * would: white space, a sign, an optional 0x prefix, digits. A "0x" with no
 * digit after it is the number 0 ending after the 'x'. Gives false when the
 * number does not end exactly at the end of the group. */
static bool read_hex_group(const char *group, size_t size, uint8_t *value)
{
    size_t i = 0;
    while (i < size && text_is_space(group[i]))
        ++i;
    bool negative = false;
    if (i < size && (group[i] == '+' || group[i] == '-'))
        negative = group[i++] == '-';
    size_t digits_start = i;
    if (i + 1 < size && group[i] == '0' && (group[i + 1] == 'x' || group[i + 1] == 'X')) {
        i += 2;
        digits_start = i - 1; /* the '0' of a bare "0x" is a digit */
    }
    uint32_t number = 0;
    while (i < size && hex_digit_value(group[i]) >= 0)
        number = number * 16 + static_cast<uint32_t>(hex_digit_value(group[i++]));
    if (i == digits_start || i != size)
        return false;
    *value = static_cast<uint8_t>(negative ? 0u - number : number);
    return true;
}

/* How many characters follow `p`, counting up to `limit`. */
static size_t count_following(const char *p, size_t limit)
{
    size_t n = 0;
    while (n < limit && p[n + 1] != '\0')
        ++n;
    return n;
}

char *catalog_unescape(char *text)
{
    if (text == nullptr)
        return nullptr;
    const char *in = text;
    char *out = text;
    while (*in != '\0') {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        char e = in[1];
        if (e == '\0')
            break; /* a lone trailing backslash is dropped */
        char simple = 0;
        switch (e) {
        case '\\': simple = '\\'; break;
        case 'b': simple = '\b'; break;
        case 'f': simple = '\f'; break;
        case 'n': simple = '\n'; break;
        case 'r': simple = '\r'; break;
        case 't': simple = '\t'; break;
        case 'v': simple = '\v'; break;
        default: break;
        }
        if (simple != 0) {
            *out++ = simple;
            in += 2;
        } else if (e == 'x') {
            const char *x = in + 1;
            size_t after_x = count_following(x, 3);
            if (after_x < 2) {
                *out++ = 'x';
                in = x + 1;
                continue;
            }
            /* Kept for the catalogs that write three digits: \x0HH is one byte, "\x0AB" 0xAB
             * (catalog_unescape.escape_table). */
            size_t group_size = x[1] == '0' && after_x == 3 && hex_digit_value(x[3]) >= 0 ? 3 : 2;
            uint8_t value = 0;
            if (read_hex_group(x + 1, group_size, &value)) {
                *out++ = static_cast<char>(value);
                in = x + 1 + group_size;
            } else {
                *out++ = 'x';
                in = x + 1;
            }
        } else if (e >= '0' && e <= '9') {
            const char *d = in + 1;
            if (count_following(d, 2) == 2 && is_octal_digit(d[0]) && is_octal_digit(d[1]) &&
                is_octal_digit(d[2])) {
                unsigned value = (d[0] - '0') * 64u + (d[1] - '0') * 8u + (d[2] - '0');
                *out++ = static_cast<char>(static_cast<uint8_t>(value));
                in = d + 3;
            } else {
                *out++ = e;
                in = d + 1;
            }
        } else {
            *out++ = e;
            in += 2;
        }
        if (out[-1] == '\0')
            break; /* a decoded NUL ends the text */
    }
    *out = '\0';
    return text;
}
