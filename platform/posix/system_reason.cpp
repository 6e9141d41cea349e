/* The system's reason after the catalog's text ("Schreibfehler: ..."), in the
 * catalog's language, so that a failure line speaks one language.
 *
 * The program never calls setlocale: its bytes and its catalog search are the
 * same in every locale, and strerror answers in English. Once the catalog
 * search has loaded a catalog, zolb_main names its language through
 * platform_reasons_in_language; only when a failure is then reported is the
 * reason looked for in that language.
 *
 * With glibc, the program reads the C library's own message file itself
 * (libc_messages.cpp), libc.mo in the folder where glibc's gettext finds it,
 * and takes the text
 * from it only where the file is UTF-8 (or ASCII), as the shipped catalogs
 * are: the bytes are written as they are. glibc's gettext is not asked: it
 * converts a libc.mo of another codeset to the output's, and a conversion
 * other than between UTF-8 and ASCII loads a module (gconv), which in a
 * statically linked program brings the system's shared C library into it
 * (another glibc than its own: it can hang). Read here, a Latin-1 libc.mo
 * gives the English reason, in the static and the dynamic program alike;
 * and no locale is needed (LANG=de with no compiled locale at all finds it),
 * nor is the environment changed (LANGUAGE, which gettext would read first).
 *
 * With another C library (musl), its own strerror_l in a locale of the
 * language: musl reads its own message catalogs (MUSL_LOCPATH) and loads
 * no module.
 *
 * A program with raised privileges never gets here: its catalog search has
 * no language (the environment is ignored), so no catalog is loaded. Anything
 * that fails leaves the English text. */
#include "platform/platform.h"
#include "platform/posix/libc_messages.h"
#include "platform/posix/system_reason.h"

#include <string.h>

#if defined(__GLIBC__)
#include <libintl.h>
#else
#include <locale.h>
#endif

static const char *reasons_language;

void platform_reasons_in_language(const char *language)
{
    reasons_language = language;
}

/* The language value as the C library names locales: "de-AT" (a language
 * tag, which the catalog search takes as de) is de_AT. Written into `name`,
 * of `capacity` bytes; false when it does not fit. */
static bool c_library_language(const char *language, char *name, size_t capacity)
{
    size_t length = strlen(language);
    if (length >= capacity)
        return false;
    memcpy(name, language, length + 1);
    /* Only the dash that ends the language's letters: one in a codeset
     * (.UTF-8) or a modifier stays. */
    size_t letters = strcspn(name, "_.@-");
    if (name[letters] == '-')
        name[letters] = '_';
    return true;
}

#if defined(__GLIBC__)

/* The translation in glibc's own message files. */
static const char *reason_in(const char *name, int error)
{
    /* glibc's own folder for its texts (the one it was built with: in a
     * static program, that of the C library it was linked with). */
    const char *root = bindtextdomain("libc", nullptr);
    if (root == nullptr || root[0] != '/')
        return nullptr;
    return libc_messages_translation(root, name, strerror(error));
}

#else

static const char *reason_in(const char *name, int error)
{
    /* Kept, not freed: the text may lie in it. */
    static locale_t locale = static_cast<locale_t>(0);
    if (locale == static_cast<locale_t>(0))
        locale = newlocale(LC_MESSAGES_MASK, name, static_cast<locale_t>(0));
    return locale != static_cast<locale_t>(0) ? strerror_l(error, locale) : nullptr;
}

#endif

const char *posix_system_reason(int error)
{
    const char *language = reasons_language;
    char name[256];
    const char *reason = nullptr;
    /* C and POSIX are English, as gettext has them; a '/' would lead out of
     * the folder of message files. */
    if (language != nullptr && language[0] != '\0' && strcmp(language, "C") != 0 &&
        strcmp(language, "POSIX") != 0 && strchr(language, '/') == nullptr &&
        c_library_language(language, name, sizeof name))
        reason = reason_in(name, error);
    return reason != nullptr ? reason : strerror(error);
}
