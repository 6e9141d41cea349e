/* The copy loop's kernel as a platform that builds one version of it defines
 * it: the portable loop. Each such platform (DOS, Windows, the test platform)
 * compiles this file into its own library, as do the fuzz targets and the
 * kernel's benchmark; POSIX has a file of its own. */
#include "platform/platform.h"
#include "platform/portable/translate_loop.h"

void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
    translate_loop(bytes, size, match, replacement);
}
