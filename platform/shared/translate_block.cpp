/* The portable kernel, for platforms that build one version of each function
 * (DOS, Windows, the test platform). */
#include "platform.h"
#include "translate_block.h"

void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
    translate_loop(bytes, size, match, replacement);
}
