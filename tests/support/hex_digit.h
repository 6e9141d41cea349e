/* The value of a hexadecimal digit, or -1 for a character that is none: for
 * the tests' own decoders, which stay apart from catalog/unescape.cpp so that
 * they can check it. */
#ifndef ZOLB_TESTS_SUPPORT_HEX_DIGIT_H
#define ZOLB_TESTS_SUPPORT_HEX_DIGIT_H

inline int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

#endif
