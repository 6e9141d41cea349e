/* The copy loop's kernel, built twice on x86-64: for AVX2 and for the baseline
 * (SSE2) that every x86-64 processor has. Each block goes to the AVX2 build
 * when the processor and the system can run it. The default build stays
 * portable: nothing runs AVX2 code on a processor without it. Elsewhere it is
 * the plain loop.
 *
 * With glibc the choice reads what the C library learnt of the processor
 * while it started (glibc's feature table): no loader-time chooser and no
 * CPUID of our own, both of which cost start-up time in a virtual machine,
 * where CPUID traps. GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2 turns AVX2 off for
 * it too, which lets the tests run the baseline build. Other C libraries
 * (musl) have no such table: there __builtin_cpu_supports asks libgcc, whose
 * __cpu_indicator_init runs CPUID once, at start-up. */
#include "platform/platform.h"
#include "platform/portable/translate_loop.h"

#if defined(__x86_64__) && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
/* The header writes C's _Bool, which clang's strict C++ does not know. */
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define ZOLB_AVX2_USABLE() CPU_FEATURE_ACTIVE(AVX2)
#elif defined(__x86_64__)
#define ZOLB_AVX2_USABLE() __builtin_cpu_supports("avx2")
#endif

#ifdef ZOLB_AVX2_USABLE
__attribute__((target("avx2"))) static void translate_avx2(uint8_t *bytes, size_t size,
                                                           uint8_t match, uint8_t replacement)
{
    translate_loop(bytes, size, match, replacement);
}
#endif

void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
#ifdef ZOLB_AVX2_USABLE
    if (ZOLB_AVX2_USABLE()) {
        translate_avx2(bytes, size, match, replacement);
        return;
    }
#endif
    translate_loop(bytes, size, match, replacement);
}
