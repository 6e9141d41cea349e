/* The stack protector's guard and its failure, in the .exe itself.
 *
 * GCC's own (libssp) seeds its guard in a constructor through
 * CryptAcquireContext, which at every start loads a cryptographic provider
 * and what it needs (rsaenh.dll, crypt32.dll, user32.dll and more), none of
 * which the .exe imports: under Wine a start took 1.7 times as long with it.
 * Defining both symbols here keeps libssp's out of the link. The entry seeds
 * the guard first, the way a program built with /GS seeds its cookie when
 * the loader has not: from the performance counter, the time, the process
 * and thread and the stack's address, which the system gives without a DLL
 * (msvcrt's rand_s, asked instead, loaded advapi32 and two more under Wine,
 * and made a start 1.08 times as long). */
#include "platform/win32/stack_guard.h"

#include <stdint.h>
#include <windows.h>

extern "C" {
/* Not zero before the seeding either. */
uintptr_t __stack_chk_guard = static_cast<uintptr_t>(0x2f8a63c1d95e07b4ull);

/* A frame's guard was overwritten: the process ends at once, with the status
 * Windows gives a stack buffer overrun, as a program built with /GS ends. */
[[noreturn]] void __stack_chk_fail(void)
{
    TerminateProcess(GetCurrentProcess(), WIN32_STACK_OVERRUN_STATUS);
    __builtin_unreachable();
}
}

/* Neither function is protected itself: each would check, on return, the
 * guard it found on entry against the one it made. */
__attribute__((no_stack_protector)) uintptr_t win32_stack_guard_seed(void)
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    uint64_t seed = static_cast<uint64_t>(counter.QuadPart);
    seed ^= static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
    seed ^= static_cast<uint64_t>(GetCurrentThreadId()) << 32 | GetCurrentProcessId();
    seed ^= reinterpret_cast<uintptr_t>(&now);
    return seed != 0 ? static_cast<uintptr_t>(seed) : __stack_chk_guard;
}

__attribute__((no_stack_protector)) void win32_seed_stack_guard(void)
{
    __stack_chk_guard = win32_stack_guard_seed();
}
