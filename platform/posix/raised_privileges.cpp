/* Linux says it in the auxiliary vector (AT_SECURE, which the C library's
 * secure_getenv reads too): set for set-user-ID and set-group-ID programs and
 * for file capabilities, which no comparison of IDs sees. Elsewhere the IDs
 * are compared. Asked once: the answer holds for the whole run. */
#include "platform/posix/raised_privileges.h"

#include <unistd.h>

#if defined(__linux__)
#include <sys/auxv.h>
#endif

bool posix_raised_privileges(void)
{
    static int raised = -1;
    if (raised < 0) {
#if defined(__linux__) && defined(AT_SECURE)
        raised = getauxval(AT_SECURE) != 0;
#else
        raised = getuid() != geteuid() || getgid() != getegid();
#endif
    }
    return raised != 0;
}
