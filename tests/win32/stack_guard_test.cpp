// The .exe's own stack guard, in-process: each seed differs from the last and
// from the built-in value. (The guard itself is not set here: the frames of
// the test would return into a check against the old one.)
#include "platform/win32/stack_guard.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(win32_stack_guard, each_seed_is_new)
{
    uintptr_t first = win32_stack_guard_seed();
    Sleep(1);
    uintptr_t second = win32_stack_guard_seed();
    EXPECT_NE(first, __stack_chk_guard);
    EXPECT_NE(second, __stack_chk_guard);
    EXPECT_NE(first, second);
    EXPECT_NE(first, 0u);
}
