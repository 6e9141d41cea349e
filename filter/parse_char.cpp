#include "filter/parse_char.h"

#include "catalog/text.h"

static int16_t as_signed16(uint16_t v)
{
    return v < 0x8000u ? static_cast<int16_t>(v) : static_cast<int16_t>(static_cast<int32_t>(v) - 0x10000);
}

static int16_t as_signed8(uint8_t v)
{
    return v < 0x80u ? static_cast<int16_t>(v) : static_cast<int16_t>(v - 0x100);
}

/* A decimal number as atol reads it, kept to its low 16 bits by wrapping so
 * that any count of digits is defined.
 * Kept for the command lines that rely on it: a decimal code wraps at 16 bits,
 * \65601 is 65 (parse_char.notation_table). */
static int16_t read_decimal16(const uint8_t *p)
{
    while (text_is_space(static_cast<char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint16_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = static_cast<uint16_t>(value * 10u + (*p - '0'));
    if (negative)
        value = static_cast<uint16_t>(0u - value);
    return as_signed16(value);
}

int16_t parse_char(const char *text)
{
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    if (p[0] == '\\') {
        switch (p[1]) {
        case '\0':
        case '\\': return 92;
        case 'b': return 8;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        case 'v': return 11;
        default: return read_decimal16(p + 1);
        }
    }
    if (p[0] == '^') {
        if (p[1] == '\0')
            return 94;
        if (p[1] >= 'a' && p[1] <= 'z')
            return static_cast<int16_t>(p[1] - 96);
        /* Kept for the command lines that rely on it: ^ and a byte 128-255 gives
         * that byte signed, minus 64 (parse_char.notation_table). */
        return static_cast<int16_t>(as_signed8(p[1]) - 64);
    }
    /* A byte 128 to 255 stands for itself, so as the match it finds that byte. */
    return p[0];
}
