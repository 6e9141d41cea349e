/* Which build of the copy loop's kernel runs: the widest that the processor
 * and the system allow, as libgcc's own CPUID and XGETBV find them, or the one
 * that the test's run names in ZOLB_EXPECTED_KERNEL (tests/CMakeLists.txt
 * turns the wider ones off there in glibc's feature table). Where the
 * processor lacks the build a run names, the test skips and says so. */
#include "platform/posix/translate_block.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace {

bool processor_runs(const char *kernel)
{
#if defined(__x86_64__)
    if (strcmp(kernel, "avx512bw") == 0)
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    if (strcmp(kernel, "avx2") == 0)
        return __builtin_cpu_supports("avx2");
    return strcmp(kernel, "sse2") == 0;
#else
    return strcmp(kernel, "portable") == 0;
#endif
}

const char *widest_kernel()
{
    for (const char *kernel : {"avx512bw", "avx2", "sse2", "portable"})
        if (processor_runs(kernel))
            return kernel;
    return "none";
}

TEST(translate_kernel, is_the_widest_allowed_or_the_one_named)
{
    const char *named = getenv("ZOLB_EXPECTED_KERNEL");
    const char *wanted = named != nullptr ? named : widest_kernel();
    if (!processor_runs(wanted))
        GTEST_SKIP() << "this processor (or its system, which must save the registers) cannot "
                        "run the "
                     << wanted << " build";
    EXPECT_STREQ(posix_translate_kernel(), wanted);
}

} // namespace
