/* The system's reason after the catalog's text ("Schreibfehler: ..."), in the
 * catalog's language, so that a failure line speaks one language.
 *
 * The program never calls setlocale: its bytes and its catalog search are the
 * same in every locale, and strerror answers in English. Only when a failure
 * is reported, and a catalog was loaded, is the C library asked for the
 * reason in the language that the catalog search used:
 *
 * - the language goes to gettext as LANGUAGE, for the one call. glibc's
 *   gettext takes LANGUAGE before the locale's LC_MESSAGES, so a user's own
 *   LANGUAGE (fr, with LANG=de_DE.UTF-8) would give a French reason after a
 *   German text; set to the catalog's language it gives the same language,
 *   and needs no compiled locale of that language (LANG=de finds its texts as
 *   the catalog search does). It is put back after the call.
 * - the encoding is UTF-8, that of the shipped catalogs, whose bytes are
 *   written as they are: gettext converts its text to the codeset of
 *   LC_CTYPE, and the user's (C in a script, a Latin-1 locale) would turn the
 *   letters it lacks into '?', or give another encoding than the catalog's
 *   in one line. C.UTF-8 is asked first: its LC_MESSAGES is not "C", which
 *   gettext would answer in English whatever LANGUAGE says; failing it, the
 *   language's own locale where its codeset is UTF-8.
 * - LC_MESSAGES is the language's own locale where there is one: a C library
 *   that reads no LANGUAGE (musl) finds its texts there.
 *
 * A process with raised privileges asks nothing (glibc reads LOCPATH and the
 * locale's files even under AT_SECURE); there secure_getenv gave the catalog
 * search no language anyway. Anything that fails leaves the English text. */
#include "platform/posix/system_reason.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/auxv.h>
#endif

static const char *messages_language;
static bool catalog_opened;

void posix_remember_messages_language(const char *language)
{
    messages_language = language;
}

void posix_remember_catalog_opened(void)
{
    catalog_opened = true;
}

static bool raised_privileges(void)
{
#if defined(__linux__) && defined(AT_SECURE)
    return getauxval(AT_SECURE) != 0;
#else
    return getuid() != geteuid() || getgid() != getegid();
#endif
}

/* A locale of UTF-8 characters and the messages of `language`, or none. */
static locale_t utf8_messages_locale(const char *language)
{
    locale_t base = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (base == static_cast<locale_t>(0)) {
        locale_t own = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, language, static_cast<locale_t>(0));
        if (own != static_cast<locale_t>(0) && strcmp(nl_langinfo_l(CODESET, own), "UTF-8") != 0) {
            freelocale(own);
            return static_cast<locale_t>(0);
        }
        return own;
    }
    locale_t named = newlocale(LC_MESSAGES_MASK, language, base);
    return named != static_cast<locale_t>(0) ? named : base;
}

/* The text of `error` in `locale`, with LANGUAGE set to `language` for the
 * call and put back after it. */
static const char *reason_with_language(int error, locale_t locale, const char *language)
{
    const char *before = getenv("LANGUAGE");
    char *kept = before != nullptr ? strdup(before) : nullptr;
    if (before != nullptr && kept == nullptr)
        return strerror(error);
    const char *reason = setenv("LANGUAGE", language, 1) == 0 ? strerror_l(error, locale) : strerror(error);
    if (kept != nullptr) {
        setenv("LANGUAGE", kept, 1);
        free(kept);
    } else {
        unsetenv("LANGUAGE");
    }
    return reason;
}

const char *posix_system_reason(int error)
{
    const char *language = messages_language;
    /* A ':' would make LANGUAGE a list of languages, the catalog's first. */
    if (!catalog_opened || language == nullptr || language[0] == '\0' ||
        strchr(language, ':') != nullptr || raised_privileges())
        return strerror(error);
    /* Kept, not freed: the text may lie in it, and the run ends after the
     * report. */
    static locale_t locale = static_cast<locale_t>(0);
    if (locale == static_cast<locale_t>(0))
        locale = utf8_messages_locale(language);
    if (locale == static_cast<locale_t>(0))
        return strerror(error);
    return reason_with_language(error, locale, language);
}
