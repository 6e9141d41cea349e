#include "platform.h"

#include <stdlib.h>

/* secure_getenv: a program run with raised privileges ignores the environment,
 * so LANG and NLSPATH cannot lead it to a file of the caller's choosing. */
const char *platform_getenv(const char *name)
{
    return secure_getenv(name);
}
