/* The run's secret, from the system's generator (bcrypt.dll, which every
 * Windows since Vista has). */
#include "platform/platform.h"

#include <windows.h>
#include <bcrypt.h>

bool platform_run_secret(uint8_t secret[16])
{
    return BCryptGenRandom(nullptr, secret, 16, BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}
