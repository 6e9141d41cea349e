/* DOS has no random source to give, and its message table no index to key
 * (ZOLB_MSGTAB_PLAIN_WALK): nothing calls this, and the linker leaves it out
 * of ZOLB.COM. */
#include "platform/platform.h"

bool platform_run_secret(uint8_t *)
{
    return false;
}
