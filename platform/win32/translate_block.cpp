/* The copy loop's kernel: the portable loop. The pair it is given goes to the
 * streams too, which play a translation in place through before its first
 * write and must translate as the copy does. */
#include "platform/platform.h"
#include "platform/portable/translate_loop.h"
#include "platform/win32/streams.h"

void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
    win32_copy_translates(match, replacement);
    translate_loop(bytes, size, match, replacement);
}
