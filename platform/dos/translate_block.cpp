/* The copy loop's kernel: the portable loop, one version for every processor. */
#include "platform.h"
#include "translate_loop.h"

void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
    translate_loop(bytes, size, match, replacement);
}
