/* The .exe's own stack-protector guard (stack_guard.cpp says why). */
#ifndef ZOLB_PLATFORM_WIN32_STACK_GUARD_H
#define ZOLB_PLATFORM_WIN32_STACK_GUARD_H

#include <stdint.h>

/* The exit status of a process whose stack guard was overwritten
 * (STATUS_STACK_BUFFER_OVERRUN). */
#define WIN32_STACK_OVERRUN_STATUS 0xC0000409u

extern "C" uintptr_t __stack_chk_guard;

/* A new value for the guard, never zero. */
uintptr_t win32_stack_guard_seed(void);

/* Seeds the guard anew: every protected frame entered before returns into a
 * check against the old value, so only the entry, whose frame never returns,
 * calls it, first. */
void win32_seed_stack_guard(void);

#endif
