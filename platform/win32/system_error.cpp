/*
 * Asks Windows for the code's message, trims its ending in place and builds a numbered text when
 * nothing is left.
 */
#include "platform/win32/system_error.h"

#include "catalog/text.h"

#include <windows.h>

static char error_text[512];

const char *system_error_text(uint32_t code)
{
    // Inserts such as %1 stay as they are, because no arguments are passed to fill them.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, error_text, sizeof error_text, nullptr);
    while (length > 0 && (error_text[length - 1] == '\r' || error_text[length - 1] == '\n' ||
                          error_text[length - 1] == ' '))
        --length;
    if (length > 0 && error_text[length - 1] == '.')
        --length;
    // Zero means that the lookup failed or that trimming left nothing.
    if (length == 0) {
        static const char prefix[] = "system error ";
        // The prefix goes in without its NUL, so the digits start at offset 13.
        CopyMemory(error_text, prefix, sizeof prefix - 1);
        *text_put_decimal(error_text + sizeof prefix - 1, code) = '\0';
        return error_text;
    }
    error_text[length] = '\0';
    return error_text;
}
