/*
 * Asks the system for the message, trims it in place by shortening its length, and builds a
 * numbered text when nothing is left.
 */
#include "platform/win32/system_error.h"

#include <windows.h>

static char error_text[512];

static void put_decimal(char *to, uint32_t value)
{
    // Ten digits fit the largest value, 4294967295. They are stored lowest first, 120 as 0, 2, 1,
    // and copied out backwards.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *to++ = digits[--n];
    *to = '\0';
}

const char *system_error_text(uint32_t code)
{
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, error_text, sizeof error_text, nullptr);
    while (length > 0 && (error_text[length - 1] == '\r' || error_text[length - 1] == '\n' ||
                          error_text[length - 1] == ' '))
        --length;
    if (length > 0 && error_text[length - 1] == '.')
        --length;
    // Zero when FormatMessageA failed, or when trimming removed everything.
    if (length == 0) {
        static const char prefix[] = "system error ";
        CopyMemory(error_text, prefix, sizeof prefix - 1);
        put_decimal(error_text + sizeof prefix - 1, code);
        return error_text;
    }
    error_text[length] = '\0';
    return error_text;
}
