/* The process environment, as the system keeps it (names compare without
 * regard to case, as everywhere on Windows). */
#include "platform/dos_family/environment.h"
#include "platform/platform.h"

#include <windows.h>

const char *dos_family_variable(const char *name)
{
    /* The value can change size between the two calls; try again until it fits. */
    DWORD capacity = 64;
    for (;;) {
        char *value = static_cast<char *>(platform_alloc(capacity));
        if (value == nullptr)
            return nullptr;
        SetLastError(ERROR_SUCCESS);
        DWORD length = GetEnvironmentVariableA(name, value, capacity);
        /* 0 is both "not set" and "set, empty"; only the error code tells them apart. */
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            platform_release(value);
            return nullptr;
        }
        if (length < capacity) {
            value[length] = '\0';
            return value;
        }
        platform_release(value);
        capacity = length;
    }
}
