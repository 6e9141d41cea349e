#include "platform/platform.h"
#include "platform/posix/own_location.h"
#include "platform/posix/system_reason.h"

#include <stdlib.h>
#include <string.h>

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

/* The language of messages as POSIX names it: LC_ALL when set and not empty,
 * else LC_MESSAGES when set and not empty, else LANG as it is (set and empty
 * counts, as for any variable). LC_ALL=C, the scripts' way to predictable
 * texts, thus finds no catalog and gives the built-in ones. */
static const char *messages_language(void)
{
    const char *overrides[] = {"LC_ALL", "LC_MESSAGES"};
    for (const char *name : overrides) {
        const char *value = secure_getenv(name);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return secure_getenv("LANG");
}

/* secure_getenv: a program run with raised privileges ignores the environment,
 * so the language and NLSPATH cannot lead it to a file of the caller's choosing.
 *
 * The catalog search asks for LANG: it gets the language of messages.
 *
 * On a desktop NLSPATH is hardly ever set, and the catalog search needs one
 * to find anything, so an unset NLSPATH reads as the installation's catalog
 * directory: the one beside the program where it can tell where it lies, else
 * the configured one. The search asks for NLSPATH only once it has a language,
 * so no other run looks for it. A set NLSPATH, even an empty one, is the
 * user's choice and stands. */
const char *platform_getenv(const char *name)
{
    if (strcmp(name, "LANG") == 0) {
        const char *language = messages_language();
        posix_remember_messages_language(language); /* the failure's reason speaks it too */
        return language;
    }
    const char *value = secure_getenv(name);
    if (value == nullptr && strcmp(name, "NLSPATH") == 0)
        return installed_catalog_folder(ZOLB_NLS_DIR, ZOLB_NLS_FROM_BIN);
    return value;
}
