/* The copy loop's portable kernel: the translation loop that every platform's
 * platform_translate_block wraps. */
#ifndef ZOLB_PLATFORM_TRANSLATE_LOOP_H
#define ZOLB_PLATFORM_TRANSLATE_LOOP_H

#include <stddef.h>
#include <stdint.h>

/* Branch-free, so that at -O3 the compiler turns it into a vector compare and
 * blend of the width of the function it is inlined into. Always inlined: a
 * build for a wider vector unit must not call the narrow one. */
static inline __attribute__((always_inline)) void translate_loop(uint8_t *bytes, size_t size,
                                                                 uint8_t match,
                                                                 uint8_t replacement)
{
    for (size_t i = 0; i < size; ++i) {
        uint8_t b = bytes[i];
        bytes[i] = b == match ? replacement : b;
    }
}

#endif
