/* The copy loop's kernel, built for more than one vector unit on x86-64: the
 * dynamic loader picks the AVX2 build on a processor that has AVX2 and the
 * baseline (SSE2) build on any other, once, when the program is loaded (an
 * ifunc). The default build stays portable: nothing here needs AVX2 to run.
 * Elsewhere it is the plain loop. */
#include "platform.h"
#include "translate_block.h"

#if defined(__x86_64__) && defined(__ELF__)
#define ZOLB_VECTOR_BUILDS __attribute__((target_clones("avx2", "default")))
#else
#define ZOLB_VECTOR_BUILDS
#endif

/* The builds are of a function private to this file, called through a plain
 * one: clang 14 gives the chooser of an exported function a name that other
 * files do not find. One indirect jump per block costs nothing. */
ZOLB_VECTOR_BUILDS
static void translate_widest(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
    translate_loop(bytes, size, match, replacement);
}

void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
    translate_widest(bytes, size, match, replacement);
}
