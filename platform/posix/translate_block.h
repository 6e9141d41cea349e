/* Which build of the copy loop's kernel platform_translate_block runs on this
 * processor and system: "avx512bw", "avx2" or "sse2" on x86-64, "portable"
 * elsewhere. For the tests, which run each build in turn. */
#ifndef ZOLB_POSIX_TRANSLATE_BLOCK_H
#define ZOLB_POSIX_TRANSLATE_BLOCK_H

const char *posix_translate_kernel(void);

#endif
