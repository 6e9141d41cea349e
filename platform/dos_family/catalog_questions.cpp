/* What the catalog search asks a DOS-family system: the variables as they
 * are. Built into each system's own platform beside its dos_family_variable. */
#include "platform/dos_family/environment.h"
#include "platform/platform.h"

const char *platform_messages_language(void)
{
    return dos_family_variable("LANG");
}

const char *platform_catalog_folders(void)
{
    return dos_family_variable("NLSPATH");
}

/* Nothing tells where the catalogs of a DOS or Windows installation lie, so
 * an unset NLSPATH means no search. */
const char *platform_installed_catalog_folder(void)
{
    return nullptr;
}

/* The reasons of DOS and Windows stay as the system gives them. */
void platform_reasons_in_language(const char *language)
{
    (void)language;
}
