/*
 * Passes the program's heap calls straight to the C library's malloc family.
 */
#include "platform/platform.h"

#include <stdlib.h>

void *platform_alloc(size_t size)
{
    return malloc(size);
}

void *platform_resize(void *block, size_t size)
{
    return realloc(block, size);
}

void platform_release(void *block)
{
    free(block);
}
