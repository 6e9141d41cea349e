/* zolb.exe's heap, made to fail, for the test build zolb_failing_heap.exe,
 * which links it in place of platform/win32/heap.cpp: with
 * ZOLB_FAIL_HEAP_CALL=N in the environment, the N-th allocation or resize
 * (counted from 1) fails, and every other call is the process heap's. */
#include "platform/platform.h"

#include <stdlib.h>
#include <windows.h>

static unsigned long calls = 0;

static bool this_call_fails(void)
{
    static unsigned long failing = 0;
    static bool asked = false;
    if (!asked) {
        char value[32];
        DWORD length = GetEnvironmentVariableA("ZOLB_FAIL_HEAP_CALL", value, sizeof value);
        if (length > 0 && length < sizeof value)
            failing = strtoul(value, nullptr, 10);
        asked = true;
    }
    return ++calls == failing;
}

void *platform_alloc(size_t size)
{
    if (this_call_fails())
        return nullptr;
    return HeapAlloc(GetProcessHeap(), 0, size);
}

void *platform_resize(void *block, size_t size)
{
    if (this_call_fails())
        return nullptr;
    if (block == nullptr)
        return HeapAlloc(GetProcessHeap(), 0, size);
    return HeapReAlloc(GetProcessHeap(), 0, block, size);
}

void platform_release(void *block)
{
    if (block != nullptr)
        HeapFree(GetProcessHeap(), 0, block);
}
