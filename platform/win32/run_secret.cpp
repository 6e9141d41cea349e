/* The run's secret, from the system's generator through the C library the
 * program already imports: msvcrt's rand_s, which asks RtlGenRandom. A DLL of
 * its own (bcrypt.dll) would be one more import loaded at every start (under
 * Wine each start took a quarter longer with it), or one loaded here by name,
 * which the .exe would not declare. */
#define _CRT_RAND_S
#include "platform/platform.h"

#include <stdlib.h>
#include <string.h>

bool platform_run_secret(uint8_t secret[16])
{
    for (int part = 0; part < 4; ++part) {
        unsigned int value = 0;
        if (rand_s(&value) != 0)
            return false;
        memcpy(secret + 4 * part, &value, 4);
    }
    return true;
}
