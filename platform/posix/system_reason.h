/* The system's reason for a failure, in the language of the catalog's texts. */
#ifndef ZOLB_PLATFORM_POSIX_SYSTEM_REASON_H
#define ZOLB_PLATFORM_POSIX_SYSTEM_REASON_H

/* The language of messages as the catalog search was given it (kept, not
 * copied: the environment's text lasts the whole run). */
void posix_remember_messages_language(const char *language);

/* A catalog file was opened, and so loaded: its texts are the language's. */
void posix_remember_catalog_opened(void);

/* strerror(error), in the remembered language where a catalog was loaded in
 * it and the C library has the text; English otherwise. */
const char *posix_system_reason(int error);

#endif
