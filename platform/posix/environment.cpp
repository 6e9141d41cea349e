#include "platform.h"

#include <stdlib.h>
#include <string.h>

/* Where the installation put its catalogs; the build sets it (ZOLB_NLS_DIR in
 * the CMake cache, by default <datadir>/zolb/nls). */
#ifndef ZOLB_NLS_DIR
#error "ZOLB_NLS_DIR must name the installed catalog directory"
#endif

/* secure_getenv: a program run with raised privileges ignores the environment,
 * so LANG and NLSPATH cannot lead it to a file of the caller's choosing.
 *
 * On a desktop NLSPATH is hardly ever set, and the catalog search needs one
 * to find anything, so an unset NLSPATH reads as the installation's catalog
 * directory. A set NLSPATH, even an empty one, is the user's choice and stands. */
const char *platform_getenv(const char *name)
{
    const char *value = secure_getenv(name);
    if (value == nullptr && strcmp(name, "NLSPATH") == 0)
        return ZOLB_NLS_DIR;
    return value;
}
