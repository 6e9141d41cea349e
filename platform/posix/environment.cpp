/* What the catalog search asks the system, as POSIX means it.
 *
 * A program run with raised privileges ignores the environment, so the
 * language and NLSPATH cannot lead it to a file of the caller's choosing. */
#include "platform/platform.h"
#include "platform/posix/own_location.h"
#include "platform/posix/raised_privileges.h"

#include <stdlib.h>

/* Where the installation put its catalogs; the build sets it (ZOLB_NLS_DIR in
 * the CMake cache, by default <datadir>/zolb/nls). ZOLB_NLS_FROM_BIN is the
 * way there from the program's own folder (../share/zolb/nls), when the
 * catalogs are installed inside the prefix and so move along with it. */
#ifndef ZOLB_NLS_DIR
#error "ZOLB_NLS_DIR must name the installed catalog directory"
#endif
#ifndef ZOLB_NLS_FROM_BIN
#define ZOLB_NLS_FROM_BIN nullptr
#endif

/* The caller's variable `name`, or none with raised privileges. */
static const char *caller_variable(const char *name)
{
    return posix_raised_privileges() ? nullptr : getenv(name);
}

/* LC_ALL=C, the scripts' way to predictable texts, names the language C,
 * which has no catalog: the built-in texts. */
const char *platform_messages_language(void)
{
    const char *overrides[] = {"LC_ALL", "LC_MESSAGES"};
    for (const char *name : overrides) {
        const char *value = caller_variable(name);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return caller_variable("LANG");
}

/* A set NLSPATH, even an empty one, is the user's choice and stands. */
const char *platform_catalog_folders(void)
{
    return caller_variable("NLSPATH");
}

/* On a desktop NLSPATH is hardly ever set: the installation's own folder is
 * what finds the catalogs there. */
const char *platform_installed_catalog_folder(void)
{
    return installed_catalog_folder(ZOLB_NLS_DIR, ZOLB_NLS_FROM_BIN);
}
