/* What the fuzz targets share: a failed property stops the run like a crash,
 * so libFuzzer keeps the input that showed it. */
#ifndef ZOLB_FUZZ_SUPPORT_H
#define ZOLB_FUZZ_SUPPORT_H

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzz_property_failed(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

#define FUZZ_REQUIRE(condition) \
    ((condition) ? (void)0 : fuzz_property_failed(#condition, __FILE__, __LINE__))

#endif
