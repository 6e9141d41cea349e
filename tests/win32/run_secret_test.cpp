// The run's secret as the Windows platform gives it, in-process: the
// system's generator answers, and with fresh bytes at each call.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <string.h>

TEST(win32_run_secret, the_system_s_generator_gives_fresh_bytes)
{
    uint8_t first[16];
    uint8_t second[16];
    ASSERT_TRUE(platform_run_secret(first));
    ASSERT_TRUE(platform_run_secret(second));
    const uint8_t zeros[16] = {};
    EXPECT_NE(memcmp(first, zeros, 16), 0);
    EXPECT_NE(memcmp(first, second, 16), 0);
}
