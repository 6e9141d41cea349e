/* The process heap. */
#include "platform/platform.h"

#include <windows.h>

void *platform_alloc(size_t size)
{
    return HeapAlloc(GetProcessHeap(), 0, size);
}

/* HeapReAlloc leaves the block as it was when it fails, as realloc does; unlike
 * realloc it takes no null block, which is a plain allocation here. */
void *platform_resize(void *block, size_t size)
{
    if (block == nullptr)
        return platform_alloc(size);
    return HeapReAlloc(GetProcessHeap(), 0, block, size);
}

void platform_release(void *block)
{
    if (block != nullptr)
        HeapFree(GetProcessHeap(), 0, block);
}
