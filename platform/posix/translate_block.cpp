/* The copy loop's kernel, built three times on x86-64: for AVX-512BW, for AVX2
 * and for the baseline (SSE2) that every x86-64 processor has. Each block goes
 * to the widest build that the processor and the system can run. The default
 * build stays portable: nothing runs AVX2 or AVX-512 code on a processor
 * without it. Elsewhere it is the plain loop.
 *
 * With glibc the choice reads what the C library learnt of the processor
 * while it started (glibc's feature table): no loader-time chooser and no
 * CPUID of our own, both of which cost start-up time in a virtual machine,
 * where CPUID traps. A feature is active there only where the system saves
 * its registers too (XGETBV: for AVX-512 the opmask and both halves of the
 * ZMM registers, XCR0 bits 5 to 7, beside the SSE and AVX state, bits 1 and
 * 2). GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512BW turns AVX-512 off for it, and
 * -AVX512BW,-AVX2 both, which lets the tests run each build; the C library
 * reads its tunables in a static program too. Other C libraries (musl) have
 * no such table: there __builtin_cpu_supports asks libgcc, whose
 * __cpu_indicator_init runs CPUID and XGETBV once, at start-up. */
#include "platform/posix/translate_block.h"

#include "platform/platform.h"
#include "platform/portable/translate_loop.h"

#if defined(__x86_64__) && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
/* The header writes C's _Bool, which clang's strict C++ does not know. */
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define ZOLB_AVX2_USABLE() CPU_FEATURE_ACTIVE(AVX2)
#define ZOLB_AVX512BW_USABLE() (CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW))
#elif defined(__x86_64__)
#define ZOLB_AVX2_USABLE() __builtin_cpu_supports("avx2")
#define ZOLB_AVX512BW_USABLE() (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
#endif

#ifdef ZOLB_AVX2_USABLE
#include <immintrin.h>

__attribute__((target("avx2"))) static void translate_avx2(uint8_t *bytes, size_t size,
                                                           uint8_t match, uint8_t replacement)
{
    translate_loop(bytes, size, match, replacement);
}

/* Written out, not left to the vectoriser: g++ vectorises the loop for
 * AVX-512 with 32-byte vectors (its preferred width), and the 64-byte compare
 * into a mask register is what this build is for. The tail, under 64 bytes,
 * is the portable loop: a masked load and store would do it in one step, but
 * clang 14 fails to compile the tail's mask under ASan with UBSan ("Cannot
 * emit physreg copy instruction"), and the tail is a few bytes a block. */
__attribute__((target("avx512f,avx512bw"))) static void translate_avx512bw(uint8_t *bytes,
                                                                           size_t size,
                                                                           uint8_t match,
                                                                           uint8_t replacement)
{
    const __m512i matches = _mm512_set1_epi8(static_cast<char>(match));
    const __m512i replacements = _mm512_set1_epi8(static_cast<char>(replacement));
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        __m512i block = _mm512_loadu_si512(bytes + i);
        __mmask64 found = _mm512_cmpeq_epi8_mask(block, matches);
        _mm512_storeu_si512(bytes + i, _mm512_mask_blend_epi8(found, block, replacements));
    }
    translate_loop(bytes + i, size - i, match, replacement);
}
#endif

enum kernel_build { KERNEL_PORTABLE, KERNEL_SSE2, KERNEL_AVX2, KERNEL_AVX512BW };

/* The widest build that the processor and the system can run, asked at each
 * block: the answer is a load of glibc's table. */
static kernel_build widest_build(void)
{
#ifdef ZOLB_AVX2_USABLE
    if (ZOLB_AVX512BW_USABLE())
        return KERNEL_AVX512BW;
    if (ZOLB_AVX2_USABLE())
        return KERNEL_AVX2;
    return KERNEL_SSE2;
#else
    return KERNEL_PORTABLE;
#endif
}

void platform_translate_block(uint8_t *bytes, size_t size, uint8_t match, uint8_t replacement)
{
    switch (widest_build()) {
#ifdef ZOLB_AVX2_USABLE
    case KERNEL_AVX512BW:
        translate_avx512bw(bytes, size, match, replacement);
        return;
    case KERNEL_AVX2:
        translate_avx2(bytes, size, match, replacement);
        return;
#endif
    default:
        translate_loop(bytes, size, match, replacement);
        return;
    }
}

const char *posix_translate_kernel(void)
{
    const char *names[] = {"portable", "sse2", "avx2", "avx512bw"};
    return names[widest_build()];
}
