/* What the Windows streams learn from the rest of the platform. */
#ifndef ZOLB_PLATFORM_WIN32_STREAMS_H
#define ZOLB_PLATFORM_WIN32_STREAMS_H

#include <stdint.h>

/* The copy translates each byte `match` into `replacement` (the kernel says
 * so at each block): a translation in place is played through with it. */
void win32_copy_translates(uint8_t match, uint8_t replacement);

#endif
